#include "app/Form1.h"
#include "app/QtDialogs.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

#include <cstdio>
#include <cstdlib>

namespace {
bool HasDisplay()
{
    const auto isSet = [](const char* name) { return !qEnvironmentVariableIsEmpty(name); };
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}
}  // namespace

int main(int argc, char* argv[])
{
    if (!HasDisplay()) {
        std::fputs("brevanto: no display found; start it from a desktop session, or run it as: xvfb-run brevanto\n",
                   stderr);
        return EXIT_FAILURE;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevanto"));

    QtDialogs dialogs;
    Form1 window(dialogs, QCoreApplication::applicationDirPath());
    dialogs.SetOwner(&window);
    window.Form_Load();
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           window.screen()->availableGeometry()));
    window.show();
    return QApplication::exec();
}

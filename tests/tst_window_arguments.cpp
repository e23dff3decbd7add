// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderTree.h"
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "app/WindowCommandLine.h"
#include "platform/ChildFence.h"
#include "platform/CommandLineTexts.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")})
        environment.remove(name);
    return environment;
}

// Runs the built window program with `arguments` and no display; its exit code, output and errors.
int RunWindowProgram(const QStringList& arguments, QString* output, QString* errors = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(WithoutDisplay());
    // The built program is started directly, with no shell.
    process.start(QStringLiteral(BREVANTO_PROGRAM_DIR "/brevanto"), arguments);
    // A run that does not end within 20 seconds gives -1 and leaves the outputs unset.
    if (!process.waitForFinished(20000))
        return -1;
    *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (errors)
        *errors = QString::fromLocal8Bit(process.readAllStandardError());
    // A crash also gives -1, so it never reads as an exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
}  // namespace

class WindowArgumentsTest : public QObject {
    Q_OBJECT

private slots:
    void pathsAreListedAsTheirDropWouldListThem();
    void helpAndVersionNeedNoWindow();
};

void WindowArgumentsTest::pathsAreListedAsTheirDropWouldListThem()
{
    TestEnvironment environment;
    const QString first = environment.Path(QStringLiteral("music/z first.mp3"));
    const QString second = environment.Path(QStringLiteral("elsewhere/a second.txt"));
    MakeFile(first);
    MakeFile(second);
    MakeFile(environment.Path(QStringLiteral("album/01.mp3")));
    MakeFile(environment.Path(QStringLiteral("album/cd2/02.mp3")));
    const QString previousFolder = QDir::currentPath();
    // The working folder changes so that the relative path resolves; the previous one is restored
    // before any comparison.
    QVERIFY(QDir::setCurrent(environment.Root()));

    // The first file relative to the working folder, the second absolute, the folder with a slash.
    WindowCommandLine commandLine;
    QVERIFY(commandLine.Parse({QStringLiteral("brevanto"), QStringLiteral("music/z first.mp3"), second,
                               QStringLiteral("./album/")}));
    TestWindow dropped;
    // The drop gets absolute paths, and the folder without a slash.
    dropped.Start().ListCommands().ListView1_OLEDragDrop({first, second, environment.Path(QStringLiteral("album"))});
    TestWindow opened;
    Form1& window = opened.Start();
    // The list may hold entries from the start, so only the entries added after them are compared.
    const QStringList before = opened.ListTexts();
    window.ListCommands().ListView1_OLEDragDrop(commandLine.Paths());
    QVERIFY(QDir::setCurrent(previousFolder));

    const QStringList listed = opened.ListTexts().mid(before.size());
    QCOMPARE(listed, dropped.ListTexts().mid(before.size()));
    // The folder is expanded into the files below it, including those in its subfolder, each
    // listed by its absolute path.
    QCOMPARE(listed, (QStringList{first, second, environment.Path(QStringLiteral("album/01.mp3")),
                                  environment.Path(QStringLiteral("album/cd2/02.mp3"))}));
}

void WindowArgumentsTest::helpAndVersionNeedNoWindow()
{
    QString output;
    // --version exits 0 with no display at all.
    QCOMPARE(RunWindowProgram({QStringLiteral("--version")}, &output), 0);
    QCOMPARE(output, VersionText(QStringLiteral("brevanto")));
    QVERIFY2(output.startsWith(QStringLiteral("brevanto " BREVANTO_VERSION "\n") + FileFenceLine() + u'\n'), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("\nLicense GPL-3.0-or-later: ")), qPrintable(output));
    QCOMPARE(RunWindowProgram({QStringLiteral("--help")}, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("[PATH...]")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("--help-all")), qPrintable(output));
    // A mistake is told as one, not as a missing display.
    QString errors;
    // An unknown option exits 2 with a usage message on standard error.
    QCOMPARE(RunWindowProgram({QStringLiteral("--help-all")}, &output, &errors), 2);
    QCOMPARE(errors, QStringLiteral("brevanto: unrecognized option '--help-all'\nTry 'brevanto --help' for more information.\n"));
    // Without --help or --version it wants a display, and says so.
    QCOMPARE(RunWindowProgram({}, &output), 1);
}

QTEST_MAIN(WindowArgumentsTest)
#include "tst_window_arguments.moc"

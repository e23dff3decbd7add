// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "app/CaptionProgressBar.h"
#include "filelist/FileListView.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <functional>

// Whatever colours the system uses, and with or without the skin, every text of the window
// stands out from what lies under it.
class WindowColoursTest : public QObject {
    Q_OBJECT

private slots:
    // Saves the application palette once, before any row runs, so that cleanup can put it back
    // after each row.
    void initTestCase();
    void everyTextIsReadable_data();
    void everyTextIsReadable();
    void everyPartTakesTheScheme_data();
    void everyPartTakesTheScheme();
    void cleanup();

private:
    // The palette in force when the test started; the dark rows overwrite the application palette
    // and rely on this copy to undo it.
    QPalette systemPalette_;
};

namespace {
// The readability figure of two colours: 1 for equal ones, 21 for black on white; 4.5 is
// the least that ordinary text needs.
double Contrast(QRgb a, QRgb b)
{
    // Relative luminance: each channel is linearised from sRGB, then weighted so green counts most
    // and blue least.
    const auto luminance = [](QRgb rgb) {
        const auto linear = [](int channel) {
            const double c = channel / 255.0;
            // Small values take the straight segment; for example channel 127 gives c ≈ 0.498 and
            // a linear value of about 0.212.
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 added to both keeps black from dividing by zero. For example grey 127 on the dark
    // window's 53 gives (0.212 + 0.05) / (0.036 + 0.05) ≈ 3.1, below the 4.5 that text needs.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark desktop: light text on dark grey, as dark themes have it.
QPalette DarkPalette()
{
    const QColor window(53, 53, 53);
    const QColor base(42, 42, 42);
    const QColor disabledText(127, 127, 127);
    // Built from the window colour first so every role not set below is derived from it; the
    // explicit roles then override the derived ones.
    QPalette dark(window);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, disabledText);
    // Disabled text, labels and buttons share the mid grey, which stays readable on the dark grey
    // but not on white.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, disabledText);
    return dark;
}

// The strongest contrast between a control's text and what lies under it. The control is
// photographed with its text and with blanks in its place: the pixels that differ are the
// text's. 1 when the text cannot be seen at all.
double TextContrast(QWidget* control, const std::function<void(bool)>& showText)
{
    // The blank grab comes first and the text grab last, so the control is left showing its text
    // again.
    showText(false);
    // Both grabs are converted to the same 32-bit format so pixel() returns comparable values;
    // pixels under no text are equal and score exactly 1.
    const QImage blank = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    showText(true);
    const QImage text = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    double strongest = 1;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            strongest = std::max(strongest, Contrast(text.pixel(x, y), blank.pixel(x, y)));
    return strongest;
}

// Shows a control's text, or a blank in its place.
template <typename Control, typename Getter, typename Setter>
std::function<void(bool)> Swap(Control* control, Getter get, Setter set)
{
    // The text is read once, here, so it must already be final when Swap is called. The blank is a
    // single space rather than nothing.
    const QString text = (control->*get)();
    return [=](bool shown) { (control->*set)(shown ? text : QStringLiteral(" ")); };
}
}  // namespace

void WindowColoursTest::initTestCase()
{
    systemPalette_ = QApplication::palette();
}

void WindowColoursTest::cleanup()
{
    // Runs after every row, so a dark palette from one row never reaches the next.
    QApplication::setPalette(systemPalette_);
}

void WindowColoursTest::everyTextIsReadable_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("skinned");
    QTest::newRow("light") << false << false;
    QTest::newRow("light, skinned") << false << true;
    QTest::newRow("dark") << true << false;
    QTest::newRow("dark, skinned") << true << true;
}

void WindowColoursTest::everyTextIsReadable()
{
    QFETCH(bool, dark);
    QFETCH(bool, skinned);
    // The environment lives for the whole row; the window below is built inside it.
    TestEnvironment environment;
    environment.Store(QStringLiteral("Gain"), QStringLiteral("6"));
    if (dark)
        QApplication::setPalette(DarkPalette());
    // The skinned rows give the window a program folder that holds one style sheet file,
    // italicising group boxes; the others use the build's own program folder.
    const QString programFolder =
        skinned ? environment.ProgramFolderWith({{QStringLiteral("x/o.cjs"), "QGroupBox { font-style: italic; }"}})
                : QStringLiteral(BREVANTO_PROGRAM_DIR);
    TestWindow window(programFolder);
    window.Start();
    // A dialog at start would cover the form, and every grab below would be of the wrong picture.
    QVERIFY(window.dialogs.shown.isEmpty());
    auto* list = window.Find<FileListView>(QStringLiteral("ListView1"));
    // Gives the list a first item; the list's swap below reads topLevelItem(0) and needs it to
    // exist.
    list->Append(QStringLiteral("/home/user/Music/song.mp3"));
    auto* bitrate = window.Find<QComboBox>(QStringLiteral("Combo1"));
    auto* progress = window.Find<CaptionProgressBar>(QStringLiteral("ProgressBar1"));

    QList<QPair<QWidget*, std::function<void(bool)>>> texts;
    for (const char* name : {"PushButton1", "PushButton3", "PushButton2", "PushButton4", "PushButton5", "PushButton7",
                             "Option1", "Option2"}) {
        auto* button = window.Find<QAbstractButton>(QString::fromLatin1(name));
        texts.append({button, Swap(button, &QAbstractButton::text, &QAbstractButton::setText)});
    }
    for (const char* name : {"Frame3", "Frame5", "Frame4", "Frame2"}) {
        auto* frame = window.Find<QGroupBox>(QString::fromLatin1(name));
        texts.append({frame, Swap(frame, &QGroupBox::title, &QGroupBox::setTitle)});
    }
    for (const char* name : {"Label1", "Label2", "Label3", "Label4"}) {
        auto* label = window.Find<QLabel>(QString::fromLatin1(name));
        texts.append({label, Swap(label, &QLabel::text, &QLabel::setText)});
    }
    auto* folder = window.Find<QLineEdit>(QStringLiteral("Text1"));
    texts.append({folder, Swap(folder, &QLineEdit::text, &QLineEdit::setText)});
    const QString bitrateText = bitrate->currentText();
    texts.append({bitrate, [=](bool shown) {
                      // Signals of the combo and its edit are blocked so that blanking the bitrate
                      // triggers none of the window's reactions.
                      const QSignalBlocker blocker(bitrate);
                      const QSignalBlocker editBlocker(bitrate->lineEdit());
                      bitrate->lineEdit()->setText(shown ? bitrateText : QString());
                  }});
    // The curve's line, drawn flat and then raised in the bass.
    auto* bass = window.Find<QSlider>(QStringLiteral("Slider1"));
    texts.append({window.Find<QWidget>(QStringLiteral("ResponseCurve")),
                  [=](bool shown) { bass->setValue(shown ? 12 : 0); }});
    texts.append({progress, Swap(progress, &CaptionProgressBar::Caption, &CaptionProgressBar::SetCaption)});
    texts.append({list, [=](bool shown) {
                      list->setHeaderLabels({shown ? QStringLiteral("MP3 File(s)") : QStringLiteral(" ")});
                      list->topLevelItem(0)->setText(0, shown ? QStringLiteral("/home/user/Music/song.mp3")
                                                              : QStringLiteral(" "));
                  }});

    QStringList figures;
    // Starts at 21, the highest figure Contrast can return, so any measured control lowers it.
    double weakest = 21;
    for (const auto& [control, showText] : texts) {
        const double contrast = TextContrast(control, showText);
        figures.append(QStringLiteral("%1 %2").arg(control->objectName()).arg(contrast, 0, 'f', 1));
        weakest = std::min(weakest, contrast);
        // Fails at the first unreadable control, so the summary below is printed only when all of
        // them pass.
        QVERIFY2(contrast >= 4.5, qPrintable(control->objectName() + QStringLiteral(": ") + QString::number(contrast)));
    }
    qInfo("%s: weakest %.1f; %s", QTest::currentDataTag(), weakest, qPrintable(figures.join(QStringLiteral(", "))));
}

void WindowColoursTest::everyPartTakesTheScheme_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("whileOpen");  // the system turns dark while the window is open
    QTest::addColumn<QColor>("window");   // the background of the window and its frames
    QTest::addColumn<QColor>("boxes");    // the background of the list and the text boxes
    const QColor darkWindow = DarkPalette().color(QPalette::Window);
    const QColor darkBoxes = DarkPalette().color(QPalette::Base);
    // Without a dark palette the window keeps its designed white background, for the frames as
    // well as the boxes.
    QTest::newRow("light: white as designed") << false << false << QColor(Qt::white) << QColor(Qt::white);
    QTest::newRow("dark") << true << false << darkWindow << darkBoxes;
    QTest::newRow("turned dark while open") << true << true << darkWindow << darkBoxes;
}

void WindowColoursTest::everyPartTakesTheScheme()
{
    QFETCH(bool, dark);
    QFETCH(bool, whileOpen);
    QFETCH(QColor, window);
    QFETCH(QColor, boxes);
    TestEnvironment environment;
    // The open-window row sets the palette only after Start, so it tests that the window follows a
    // change made while it is shown.
    if (dark && !whileOpen)
        QApplication::setPalette(DarkPalette());
    TestWindow testWindow;
    testWindow.Start();
    if (whileOpen)
        QApplication::setPalette(DarkPalette());
    // One grab of the whole form; each spot below reads from it, so all of them see the same
    // moment.
    const QImage shot = testWindow.form->grab().toImage();
    // A point inside a control, past its border, where no text lies.
    const auto inside = [&](const char* name, QPoint offset) {
        QWidget* control = testWindow.Find<QWidget>(QString::fromLatin1(name));
        // Maps the control-local offset into form coordinates, so nested frames are sampled at the
        // right place in the shot.
        return shot.pixelColor(control->mapTo(testWindow.form.get(), offset));
    };
    const auto list = testWindow.Find<QTreeWidget>(QStringLiteral("ListView1"));
    const auto folderBox = testWindow.Find<QLineEdit>(QStringLiteral("Text1"));
    // Offset from the viewport's position, 40 pixels down, to land below the header row and in the
    // list's background.
    const QPoint belowHeader(list->viewport()->x() + 20, list->viewport()->y() + 40);
    struct Spot {
        const char* name;
        QColor colour;
        QColor found;
    };
    const Spot spots[] = {
        {"the window", window, shot.pixelColor(4, 4)},
        {"ListView1", boxes, inside("ListView1", belowHeader)},
        {"Frame3", window, inside("Frame3", QPoint(8, 40))},
        {"Frame5", window, inside("Frame5", QPoint(8, 40))},
        {"Frame4", window, inside("Frame4", QPoint(6, 44))},
        {"Frame2", window, inside("Frame2", QPoint(8, 80))},
        {"Frame1", window, inside("Frame1", QPoint(4, 8))},
        {"Text1", boxes, inside("Text1", QPoint(folderBox->width() - 8, folderBox->height() / 2))},
    };
    // The style shades a frame's inside a step off the window's colour.
    const auto near = [](QColor a, QColor b) {
        // Allows up to 8 per channel: 53 against 60 passes, 53 against 62 fails.
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())}) <= 8;
    };
    for (const Spot& spot : spots)
        QVERIFY2(near(spot.found, spot.colour), qPrintable(QStringLiteral("%1: %2, not %3")
                                                           .arg(QString::fromLatin1(spot.name), spot.found.name(),
                                                                spot.colour.name())));
}

QTEST_MAIN(WindowColoursTest)
#include "tst_window_colours.moc"

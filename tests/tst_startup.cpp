// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "TestWindow.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>

namespace {
// Builds the exact text of the warning shown when a start-up step fails: the step's description,
// then the line of that step in the form-load routine. Tests compare whole message lists against
// these strings, so the separators must match byte for byte: CR LF before the location and two CRs
// before the closing request.
QString FormLoadReport(const QString& description, int line)
{
    return description + QStringLiteral("\r\nin Brevanto2021/08/31.Form1.Form_Load at line ") + QString::number(line)
           + QStringLiteral("\r\rPlease email screenshot of this message to support@brevanto.com");
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void emptyStoreOpensWithDefaultsAndStoresTheFolder();
    void storedValuesAreLoaded();
    void secondOptionStoredDisablesTheFolderBox();
    void unreadableValuesAreReportedAtTheirLineAndTheRestLoads_data();
    void unreadableValuesAreReportedAtTheirLineAndTheRestLoads();
    void numbersAndTruthValuesConvertAsStored_data();
    void numbersAndTruthValuesConvertAsStored();
    void storeFollowsTheOptionTheWindowShows_data();
    void storeFollowsTheOptionTheWindowShows();
    void handEditedTextWithCommasReadsBackAsWritten_data();
    void handEditedTextWithCommasReadsBackAsWritten();
    void titleIconColumnAndFocus();
    void skinFileTakesTheButtonColourAndItsStyleSheet();
    void unreadableSkinAndPointerImageAreReported();
    void brokenSettingsFileStartsWithDefaults();
    void unwritableStoreNeverStopsAHandler();
};

// With nothing stored, every control must open at its default, no dialog may appear, and only
// values that differ from a control's design value may reach the store.
void StartupTest::emptyStoreOpensWithDefaultsAndStoresTheFolder()
{
    // Each test builds its environment before its window, so the window's start-up reads this
    // test's own store and desktop folder.
    TestEnvironment environment;
    TestWindow window;
    // Start runs the whole start-up load; an empty list of shown dialogs means every step
    // succeeded.
    window.Start();
    QVERIFY(window.dialogs.shown.isEmpty());
    // With no stored folder, the folder text falls back to the desktop path plus a trailing slash.
    QCOMPARE(window.Find<QLineEdit>("Text1")->text(), environment.Desktop() + u'/');
    QCOMPARE(window.Find<QSlider>("Slider1")->value(), 0);
    QCOMPARE(window.Find<QSlider>("Slider2")->value(), 0);
    // WithoutMnemonic drops the accelerator marker, so only the visible title is compared; at a
    // gain of 0 the title is the bare name with no Increase or Decrease part.
    QCOMPARE(WithoutMnemonic(window.Find<QGroupBox>("Frame3")->title()), QStringLiteral("Bass"));
    QCOMPARE(WithoutMnemonic(window.Find<QGroupBox>("Frame5")->title()), QStringLiteral("Treble"));
    auto* bitrate = window.Find<QComboBox>("Combo1");
    // The list holds 19 choices, from the "same bit rate" entry at index 0 down to 8 kbps at index
    // 18, and the default 128 kbps is at index 7.
    QCOMPARE(bitrate->count(), 19);
    QCOMPARE(bitrate->itemText(0), QStringLiteral("Same bit rate as input file"));
    QCOMPARE(bitrate->itemText(18), QStringLiteral("8 kbps"));
    QCOMPARE(bitrate->currentText(), QStringLiteral("128 kbps"));
    QCOMPARE(bitrate->currentIndex(), 7);
    QVERIFY(window.Find<QRadioButton>("Option1")->isChecked());
    QVERIFY(!window.Find<QRadioButton>("Option2")->isChecked());
    QVERIFY(window.Find<QGroupBox>("Frame1")->isEnabled());
    // Loading a value that differs from the control's design value stores it back; the
    // unchanged ones are not written.
    QCOMPARE(environment.Stored(QStringLiteral("Output Folder")), environment.Desktop() + u'/');
    QCOMPARE(environment.Stored(QStringLiteral("kbps")), QStringLiteral("128 kbps"));
    // Stored gives "<missing>" for a key that was never written; gain and the first option match
    // their design values, so start-up leaves them out of the store.
    QCOMPARE(environment.Stored(QStringLiteral("Gain")), QStringLiteral("<missing>"));
    QCOMPARE(environment.Stored(QStringLiteral("Option1")), QStringLiteral("<missing>"));
}

// Every stored kind of value must reach its control: a folder text, two slider numbers and a list
// choice chosen by its text.
void StartupTest::storedValuesAreLoaded()
{
    TestEnvironment environment;
    environment.Store(QStringLiteral("Output Folder"), QStringLiteral("/music/out/"));
    environment.Store(QStringLiteral("Gain"), QStringLiteral("-40"));
    environment.Store(QStringLiteral("Treble"), QStringLiteral("12"));
    environment.Store(QStringLiteral("kbps"), QStringLiteral("Same bit rate as input file"));
    TestWindow window;
    window.Start();
    QVERIFY(window.dialogs.shown.isEmpty());
    QCOMPARE(window.Find<QLineEdit>("Text1")->text(), QStringLiteral("/music/out/"));
    QCOMPARE(window.Find<QSlider>("Slider1")->value(), -40);
    // The title carries the sign and direction of the gain: -40 gives "Decrease -40 dB", and 12 on
    // the treble slider gives "Increase +12 dB" with an explicit plus.
    QCOMPARE(WithoutMnemonic(window.Find<QGroupBox>("Frame3")->title()), QStringLiteral("Bass Decrease -40 dB"));
    QCOMPARE(WithoutMnemonic(window.Find<QGroupBox>("Frame5")->title()), QStringLiteral("Treble Increase +12 dB"));
    QCOMPARE(window.Find<QComboBox>("Combo1")->currentIndex(), 0);
    QCOMPARE(window.Find<QComboBox>("Combo1")->currentText(), QStringLiteral("Same bit rate as input file"));
    // -40 differs from the slider's design value, so it is written back, and it is written in the
    // same text it was read in.
    QCOMPARE(environment.Stored(QStringLiteral("Gain")), QStringLiteral("-40"));
}

// Selecting the second option must disable the folder box and the controls inside it, while the
// folder text still loads.
void StartupTest::secondOptionStoredDisablesTheFolderBox()
{
    TestEnvironment environment;
    environment.Store(QStringLiteral("Option1"), QStringLiteral("False"));
    environment.Store(QStringLiteral("Option2"), QStringLiteral("True"));
    environment.Store(QStringLiteral("Output Folder"), QStringLiteral("/music/"));
    TestWindow window;
    window.Start();
    QVERIFY(!window.Find<QRadioButton>("Option1")->isChecked());
    QVERIFY(window.Find<QRadioButton>("Option2")->isChecked());
    // The text field and its button are checked one by one, so the test does not depend on a
    // disabled box passing its state on to its children.
    QVERIFY(!window.Find<QGroupBox>("Frame1")->isEnabled());
    QVERIFY(!window.Find<QLineEdit>("Text1")->isEnabled());
    QVERIFY(!window.Find<QPushButton>("PushButton7")->isEnabled());
    QCOMPARE(window.Find<QLineEdit>("Text1")->text(), QStringLiteral("/music/"));
    QCOMPARE(environment.Stored(QStringLiteral("Option1")), QStringLiteral("False"));
    QCOMPARE(environment.Stored(QStringLiteral("Option2")), QStringLiteral("True"));
}

// Each row names the keys whose stored text is made unreadable, the warnings expected in the order
// they are shown, and whether the second option ends selected.
void StartupTest::unreadableValuesAreReportedAtTheirLineAndTheRestLoads_data()
{
    QTest::addColumn<QStringList>("broken");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<bool>("secondOptionSelected");
    // The numbers are the form-load lines of the steps: 116 for gain, 118 for treble, 124 for the
    // first option and 126 for the second.
    QTest::newRow("Gain") << QStringList{"Gain"} << QStringList{FormLoadReport("Type mismatch", 116)} << true;
    QTest::newRow("Treble") << QStringList{"Treble"} << QStringList{FormLoadReport("Type mismatch", 118)} << true;
    // Each option is a step of its own: the stored second option still loads.
    QTest::newRow("Option1") << QStringList{"Option1"} << QStringList{FormLoadReport("Type mismatch", 124)} << true;
    // The first option cannot be unselected by itself, so it stays as designed.
    QTest::newRow("Option2") << QStringList{"Option2"} << QStringList{FormLoadReport("Type mismatch", 126)} << false;
    // Two broken keys give two warnings in step order; since the second option cannot load, the
    // first option's design selection stays even though it is stored as False.
    QTest::newRow("two steps, two boxes")
        << QStringList{"Gain", "Option2"}
        << QStringList{FormLoadReport("Type mismatch", 116), FormLoadReport("Type mismatch", 126)} << false;
}

// A failed step must cost only its own control: every other step still loads, and the bad value is
// left in the store.
void StartupTest::unreadableValuesAreReportedAtTheirLineAndTheRestLoads()
{
    QFETCH(QStringList, broken);
    QFETCH(QStringList, reports);
    QFETCH(bool, secondOptionSelected);
    TestEnvironment environment;
    // Every key gets a readable value that differs from its design value, so a step that ran shows
    // in its control.
    environment.Store(QStringLiteral("Gain"), QStringLiteral("7"));
    environment.Store(QStringLiteral("Treble"), QStringLiteral("-3"));
    environment.Store(QStringLiteral("kbps"), QStringLiteral("64 kbps"));
    environment.Store(QStringLiteral("Output Folder"), QStringLiteral("/out/"));
    environment.Store(QStringLiteral("Option1"), QStringLiteral("False"));
    environment.Store(QStringLiteral("Option2"), QStringLiteral("True"));
    // "abc" converts neither to a number nor to a truth value, so the step reading it fails.
    for (const QString& key : broken)
        environment.Store(key, QStringLiteral("abc"));
    TestWindow window;
    window.Start();
    // MessageTexts lists the texts of all shown dialogs in the order they appeared; when no key is
    // broken, no dialog is shown.
    QCOMPARE(window.dialogs.MessageTexts(), reports);
    // Every failure report is a warning titled "Application Error", whichever step failed.
    for (const ScriptedDialogs::Shown& shown : window.dialogs.shown) {
        QCOMPARE(shown.title, QStringLiteral("Application Error"));
        QCOMPARE(shown.icon, Dialogs::Icon::Warning);
    }
    // A failed step leaves its control at its design value; every other step loads.
    QCOMPARE(window.Find<QSlider>("Slider1")->value(), broken.contains("Gain") ? 0 : 7);
    QCOMPARE(WithoutMnemonic(window.Find<QGroupBox>("Frame3")->title()),
             broken.contains("Gain") ? QStringLiteral("Bass") : QStringLiteral("Bass Increase +7 dB"));
    QCOMPARE(window.Find<QSlider>("Slider2")->value(), broken.contains("Treble") ? 0 : -3);
    // The list choice and the folder are texts that are never broken here, so they load in every
    // row.
    QCOMPARE(window.Find<QComboBox>("Combo1")->currentText(), QStringLiteral("64 kbps"));
    QCOMPARE(window.Find<QLineEdit>("Text1")->text(), QStringLiteral("/out/"));
    // The two options are always opposite, and the folder box is enabled exactly when the first
    // option is selected.
    QCOMPARE(window.Find<QRadioButton>("Option2")->isChecked(), secondOptionSelected);
    QCOMPARE(window.Find<QRadioButton>("Option1")->isChecked(), !secondOptionSelected);
    QCOMPARE(window.Find<QGroupBox>("Frame1")->isEnabled(), !secondOptionSelected);
    // An unreadable number is not overwritten by the slider's design value.
    for (const QString& key : {QStringLiteral("Gain"), QStringLiteral("Treble")})
        if (broken.contains(key))
            QCOMPARE(environment.Stored(key), QStringLiteral("abc"));
}

// Each row pairs a stored gain text with the slider value it must give, and two stored option
// texts with the option that must end selected.
void StartupTest::numbersAndTruthValuesConvertAsStored_data()
{
    QTest::addColumn<QString>("gain");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QString>("option1");
    QTest::addColumn<QString>("option2");
    QTest::addColumn<bool>("firstSelected");
    QTest::newRow("words") << "5" << 5 << "True" << "False" << true;
    // Truth values may be stored as numbers: "0" is false and "1" true, so here the second option
    // ends selected.
    QTest::newRow("defaults' form") << "-5" << -5 << "0" << "1" << false;
    // "2.6" rounds to 3 rather than being cut to 2, and truth words are read without regard to
    // case.
    QTest::newRow("rounded, any case") << "2.6" << 3 << "false" << "true" << false;
    // Blanks around a number are ignored, and any non-zero number such as -1 counts as true.
    QTest::newRow("blanks, non-zero") << " 8 " << 8 << "-1" << "0" << true;
    // 100 lies beyond the slider's range and ends at its maximum of 40 without any report.
    QTest::newRow("beyond the end") << "100" << 40 << "True" << "False" << true;
}

void StartupTest::numbersAndTruthValuesConvertAsStored()
{
    QFETCH(QString, gain);
    QFETCH(int, slider);
    QFETCH(QString, option1);
    QFETCH(QString, option2);
    QFETCH(bool, firstSelected);
    TestEnvironment environment;
    environment.Store(QStringLiteral("Gain"), gain);
    environment.Store(QStringLiteral("Option1"), option1);
    environment.Store(QStringLiteral("Option2"), option2);
    TestWindow window;
    window.Start();
    // None of these forms may raise a conversion warning.
    QCOMPARE(window.dialogs.MessageTexts(), QStringList());
    QCOMPARE(window.Find<QSlider>("Slider1")->value(), slider);
    QCOMPARE(window.Find<QRadioButton>("Option1")->isChecked(), firstSelected);
    QCOMPARE(window.Find<QRadioButton>("Option2")->isChecked(), !firstSelected);
    QCOMPARE(window.Find<QGroupBox>("Frame1")->isEnabled(), firstSelected);
}

// Each row gives the two stored option texts, which option the window must show, and what the
// store must hold afterwards.
void StartupTest::storeFollowsTheOptionTheWindowShows_data()
{
    QTest::addColumn<QString>("option1");
    QTest::addColumn<QString>("option2");
    QTest::addColumn<bool>("firstSelected");
    QTest::addColumn<QString>("stored1");
    QTest::addColumn<QString>("stored2");
    // One of the pair is always selected: with neither stored as selected the window keeps
    // the first, and the store is told so.
    QTest::newRow("both unselected") << "False" << "False" << true << "True" << "False";
    // Numeric texts that leave both options unselected are rewritten as the words "True" and
    // "False".
    QTest::newRow("both unselected, as numbers") << "0" << "0" << true << "True" << "False";
    // The second option's step runs after the first, so with both stored as selected the second
    // wins, and the store is rewritten to match.
    QTest::newRow("both selected") << "True" << "True" << false << "False" << "True";
    // A pair that already matches the window in the program's own words stays as it is.
    QTest::newRow("second, as the window stores it") << "False" << "True" << false << "False" << "True";
    // "1" and "0" already agree with the window, so the store keeps them as numbers rather than
    // turning them into words.
    QTest::newRow("first, as numbers") << "1" << "0" << true << "1" << "0";
}

void StartupTest::storeFollowsTheOptionTheWindowShows()
{
    QFETCH(QString, option1);
    QFETCH(QString, option2);
    QFETCH(bool, firstSelected);
    QFETCH(QString, stored1);
    QFETCH(QString, stored2);
    TestEnvironment environment;
    environment.Store(QStringLiteral("Option1"), option1);
    environment.Store(QStringLiteral("Option2"), option2);
    TestWindow window;
    window.Start();
    QVERIFY(window.dialogs.shown.isEmpty());
    QCOMPARE(window.Find<QRadioButton>("Option1")->isChecked(), firstSelected);
    QCOMPARE(window.Find<QRadioButton>("Option2")->isChecked(), !firstSelected);
    QCOMPARE(window.Find<QGroupBox>("Frame1")->isEnabled(), firstSelected);
    QCOMPARE(environment.Stored(QStringLiteral("Option1")), stored1);
    QCOMPARE(environment.Stored(QStringLiteral("Option2")), stored2);
}

// Each row is one hand-written line of the settings file and the folder text it must read as;
// "%20" is how INI files written by QSettings escape a blank in a key.
void StartupTest::handEditedTextWithCommasReadsBackAsWritten_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("folder");
    // An unquoted comma would make QSettings read the value as a list, yet the whole text must
    // come back as one folder.
    QTest::newRow("unquoted comma") << QByteArray("Output%20Folder=/music,old/") << "/music,old/";
    // Blanks around '=' and at the ends of the value are dropped, while blanks next to the inner
    // commas are kept.
    QTest::newRow("blanks around commas and '='") << QByteArray("Output%20Folder = /a, b ,c/ ") << "/a, b ,c/";
    // Empty parts at the start, in the middle and at the end survive as empty text between the
    // commas.
    QTest::newRow("empty parts") << QByteArray("Output%20Folder=,/x,,y/,") << ",/x,,y/,";
    QTest::newRow("key with a plain blank") << QByteArray("Output Folder=/music,old/") << "/music,old/";
    QTest::newRow("quoted, as the program writes it") << QByteArray("Output%20Folder=\"/music,old/\"")
                                                     << "/music,old/";
}

void StartupTest::handEditedTextWithCommasReadsBackAsWritten()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, folder);
    TestEnvironment environment;
    // The [Other] group holds the same key to show that only the program's own group is read;
    // LastFolder is a comma text that start-up does not read.
    WriteFile(environment.SettingsFile(),
              "[Other]\nOutput%20Folder=/elsewhere,not/\n[Brevanto]\nGain=3\n" + line + "\nkbps=64 kbps\nLastFolder=/in, box/\n");
    TestWindow window;
    window.Start();
    QVERIFY(window.dialogs.shown.isEmpty());
    QCOMPARE(window.Find<QLineEdit>("Text1")->text(), folder);
    QCOMPARE(window.Find<QSlider>("Slider1")->value(), 3);
    QCOMPARE(window.Find<QComboBox>("Combo1")->currentText(), QStringLiteral("64 kbps"));
    // Loading writes the text back, now in a form that reads as one text.
    QCOMPARE(environment.Stored(QStringLiteral("Output Folder")), folder);
    // A text that start-up does not read keeps its commas through the writes of the others.
    QCOMPARE(environment.Stored(QStringLiteral("LastFolder")), QStringLiteral("/in, box/"));
    // A second window reads the file as the first window rewrote it and must get the same folder,
    // so the rewritten form reads back as one text.
    TestWindow again;
    again.Start();
    QCOMPARE(again.Find<QLineEdit>("Text1")->text(), folder);
}

void StartupTest::titleIconColumnAndFocus()
{
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    QCOMPARE(window.form->windowTitle(), QStringLiteral("Brevanto"));
    QCOMPARE(window.form->ApplicationTitle(), QStringLiteral("Brevanto"));
    QVERIFY(!window.form->windowIcon().isNull());
    auto* list = window.Find<QTreeWidget>("ListView1");
    QCOMPARE(list->columnCount(), 1);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("MP3 File(s)"));
    // The single column opens 467 pixels wide, and the list starts with no files.
    QCOMPARE(list->columnWidth(0), 467);
    QCOMPARE(list->topLevelItemCount(), 0);
    // Focus only settles once the window is active, so the focus check waits for that first.
    QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
    QCOMPARE(QApplication::focusWidget(), window.Find<QPushButton>("Command1"));
    // Command1 holds the focus, but its geometry lies wholly outside the form's rectangle.
    QVERIFY(!window.form->rect().intersects(window.Find<QPushButton>("Command1")->geometry()));
}

void StartupTest::skinFileTakesTheButtonColourAndItsStyleSheet()
{
    TestEnvironment environment;
    const QByteArray sheet = "QGroupBox { font-style: italic; }";
    // ProgramFolderWith makes a program folder holding the given files; x/o.cjs is the skin file
    // here, and its content is a style sheet.
    TestWindow skinned(environment.ProgramFolderWith({{QStringLiteral("x/o.cjs"), sheet}}));
    skinned.Start();
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    // The platform's button colour must differ from white, or the skinned and plain windows could
    // not be told apart.
    QVERIFY(buttonFace != QColor(Qt::white));
    QCOMPARE(skinned.form->palette().color(QPalette::Window), buttonFace);
    QCOMPARE(skinned.Find<QGroupBox>("Frame2")->palette().color(QPalette::Window), buttonFace);
    QCOMPARE(skinned.Find<QRadioButton>("Option1")->palette().color(QPalette::Window), buttonFace);
    // The skin's text is applied as the form's style sheet exactly as written.
    QCOMPARE(skinned.form->styleSheet(), QString::fromUtf8(sheet));
    QVERIFY(skinned.dialogs.shown.isEmpty());

    // A window given no program folder has no skin: a white background and an empty style sheet.
    TestWindow plain;
    plain.Start();
    QCOMPARE(plain.form->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(plain.Find<QGroupBox>("Frame2")->palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(plain.form->styleSheet().isEmpty());
}

// A skin path that cannot be read and a pointer image that is no picture must each give their own
// report, and the rest of start-up must still run.
void StartupTest::unreadableSkinAndPointerImageAreReported()
{
    TestEnvironment environment;
    const QString folder = environment.ProgramFolderWith({{QStringLiteral("HAND-M.CUR"), "not an image"}});
    QDir().mkpath(folder + QStringLiteral("/x/o.cjs"));
    environment.Store(QStringLiteral("Gain"), QStringLiteral("5"));
    environment.Store(QStringLiteral("kbps"), QStringLiteral("32 kbps"));
    environment.Store(QStringLiteral("Option1"), QStringLiteral("False"));
    environment.Store(QStringLiteral("Option2"), QStringLiteral("True"));
    TestWindow window(folder);
    window.Start();
    QCOMPARE(window.dialogs.MessageTexts(),
             (QStringList{FormLoadReport("Path/File access error", 100), FormLoadReport("Invalid picture", 108)}));
    // Every later step still runs.
    QCOMPARE(window.form->windowTitle(), QStringLiteral("Brevanto"));
    QCOMPARE(window.Find<QTreeWidget>("ListView1")->headerItem()->text(0), QStringLiteral("MP3 File(s)"));
    // No folder is stored in this test, so the default desktop folder still appears after both
    // failures.
    QCOMPARE(window.Find<QLineEdit>("Text1")->text(), environment.Desktop() + u'/');
    QCOMPARE(WithoutMnemonic(window.Find<QGroupBox>("Frame3")->title()), QStringLiteral("Bass Increase +5 dB"));
    QCOMPARE(window.Find<QComboBox>("Combo1")->currentText(), QStringLiteral("32 kbps"));
    QVERIFY(window.Find<QRadioButton>("Option2")->isChecked());
    QVERIFY(!window.Find<QGroupBox>("Frame1")->isEnabled());
}

// A settings file that cannot be parsed must neither raise a dialog nor stop later writes.
void StartupTest::brokenSettingsFileStartsWithDefaults()
{
    TestEnvironment environment;
    WriteFile(environment.SettingsFile(),
              QByteArray("[Brevanto\n\xff\xfe\x00garbage=\n[[=]]\nGain\n", 36) + QByteArray(2000, '\x01'));
    TestWindow window;
    window.Start();
    QVERIFY(window.dialogs.shown.isEmpty());
    QCOMPARE(window.Find<QSlider>("Slider1")->value(), 0);
    QCOMPARE(window.Find<QComboBox>("Combo1")->currentText(), QStringLiteral("128 kbps"));
    QCOMPARE(window.Find<QLineEdit>("Text1")->text(), environment.Desktop() + u'/');
    // A change made after start-up is still stored: setting the slider to 4 writes "4".
    window.Find<QSlider>("Slider1")->setValue(4);
    QCOMPARE(environment.Stored(QStringLiteral("Gain")), QStringLiteral("4"));
}

void StartupTest::unwritableStoreNeverStopsAHandler()
{
    TestEnvironment environment;
    // The settings folder lies under a plain file, so nothing can ever be written there.
    const QString blocker = environment.Path(QStringLiteral("blocker"));
    WriteFile(blocker, {});
    // Pointing the user-scope settings path into a folder under a plain file makes every save
    // fail.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker + QStringLiteral("/config"));
    TestWindow window;
    window.Start();
    // The user learns that nothing is kept: the sample record's step reports its line, and the
    // choices are told once, not at every change.
    const QStringList told{FormLoadReport("Path/File access error", 110),
                           QStringLiteral("Brevanto cannot save your choices, so it will not remember them next "
                                          "time: the settings file \"")
                               + blocker + QStringLiteral("/config/Quillane.conf\" cannot be written.")};
    QCOMPARE(window.dialogs.MessageTexts(), told);
    QCOMPARE(window.Find<QLineEdit>("Text1")->text(), environment.Desktop() + u'/');
    auto* slider = window.Find<QSlider>("Slider1");
    // Handlers keep working while the store fails: the slider keeps its new value, and the option
    // click still disables the folder box.
    slider->setValue(6);
    QCOMPARE(slider->value(), 6);
    window.Find<QRadioButton>("Option2")->click();
    QVERIFY(!window.Find<QGroupBox>("Frame1")->isEnabled());
    // The list is unchanged after both changes, so the notice is given only once.
    QCOMPARE(window.dialogs.MessageTexts(), told);
    // Failed saves never create the settings folder.
    QVERIFY(!QFileInfo::exists(blocker + QStringLiteral("/config")));
}

// QTEST_MAIN creates a full QApplication, which the widget tests need.
QTEST_MAIN(StartupTest)
#include "tst_startup.moc"

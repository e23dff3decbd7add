// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "TestWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

// Qt Test class: each private slot is a test function, and a slot with a _data twin runs once for
// each row that twin adds.
class EffectControlsTest : public QObject {
    Q_OBJECT

private slots:
    void captionsFollowTheSliderWhileItMoves_data();
    void captionsFollowTheSliderWhileItMoves();
    void keysAndProgramValuesOnTheSlider();
    void everyKindOfChangeIsStoredAndComesBackAfterARestart();
    void bitrateTextSelectsTheMatchingEntry_data();
    void bitrateTextSelectsTheMatchingEntry();
    void optionsEnableTheFolderBoxAndStoreAPair();
    void browseForTheOutputFolder_data();
    void browseForTheOutputFolder();
    void cancelledBrowseChangesNothing();
    void choicesTheStoreDoesNotKeepAreTold();
};

// Each row names a slider, the group box whose title reports it and the stored key it writes;
// positions are visited in order, and captions holds the title expected after each one.
void EffectControlsTest::captionsFollowTheSliderWhileItMoves_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QStringList>("captions");
    // The wording follows the sign of the position: 1 to 3 read "Increase +n dB", and back at 0
    // the title is the bare name with no amount.
    QTest::newRow("bass up and back") << "Slider1" << "Frame3" << "Gain" << QList<int>{1, 2, 3, 2, 1, 0}
                                      << QStringList{"Bass Increase +1 dB", "Bass Increase +2 dB",
                                                     "Bass Increase +3 dB", "Bass Increase +2 dB",
                                                     "Bass Increase +1 dB", "Bass"};
    // Negative positions read "Decrease" with the minus kept, so -40 gives "Treble Decrease -40
    // dB".
    QTest::newRow("treble to its left end") << "Slider2" << "Frame5" << "Treble" << QList<int>{-1, -39, -40}
                                            << QStringList{"Treble Decrease -1 dB", "Treble Decrease -39 dB",
                                                           "Treble Decrease -40 dB"};
}

// Dragging the handle: the slider is held down and its position moves step by step.
void EffectControlsTest::captionsFollowTheSliderWhileItMoves()
{
    QFETCH(QString, slider);
    QFETCH(QString, frame);
    QFETCH(QString, key);
    QFETCH(QList<int>, positions);
    QFETCH(QStringList, captions);
    // The environment is declared before the window, so it is destroyed after it, because locals
    // are destroyed in reverse order.
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    auto* control = window.Find<QSlider>(slider);
    // With the slider held down, setSliderPosition emits sliderMoved, and with Qt's default
    // tracking the value changes at every step rather than only on release.
    control->setSliderDown(true);
    QStringList shown;
    for (int position : positions) {
        control->setSliderPosition(position);
        // Titles are collected and compared as one list after the loop, so a failure shows the
        // whole sequence instead of only the first mismatch.
        shown.append(WithoutMnemonic(window.Find<QGroupBox>(frame)->title()));
        // The store is checked at every step while the handle is still down, so saving cannot wait
        // until release.
        QCOMPARE(environment.Stored(key), QString::number(position));
    }
    control->setSliderDown(false);
    QCOMPARE(shown, captions);
    // Releasing must leave the stored value at the last position, here 0 for bass and -40 for
    // treble.
    QCOMPARE(environment.Stored(key), QString::number(positions.last()));
}

void EffectControlsTest::keysAndProgramValuesOnTheSlider()
{
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    auto* slider = window.Find<QSlider>("Slider1");
    auto* frame = window.Find<QGroupBox>("Frame3");
    slider->setFocus();
    // Right moves one step, so 0 becomes +1; End then jumps to the maximum, which the caption and
    // the store show as 40.
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(WithoutMnemonic(frame->title()), QStringLiteral("Bass Increase +1 dB"));
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(WithoutMnemonic(frame->title()), QStringLiteral("Bass Increase +40 dB"));
    QCOMPARE(environment.Stored(QStringLiteral("Gain")), QStringLiteral("40"));
    // Page Up and Page Down move by 5 dB, and stop at the ends.
    const QList<QPair<Qt::Key, int>> pages{
        {Qt::Key_PageDown, 35}, {Qt::Key_PageDown, 30}, {Qt::Key_PageUp, 35}, {Qt::Key_PageUp, 40}, {Qt::Key_PageUp, 40}};
    // Traced from 40: PageDown gives 35, then 30; PageUp gives 35, then 40; the last PageUp stays
    // at 40 because the slider is already at its maximum.
    for (const auto& [key, value] : pages) {
        QTest::keyClick(slider, key);
        QCOMPARE(slider->value(), value);
        QCOMPARE(WithoutMnemonic(frame->title()), QStringLiteral("Bass Increase +%1 dB").arg(value));
        QCOMPARE(environment.Stored(QStringLiteral("Gain")), QString::number(value));
    }
    // A value set by the program is stored, but only a movement refreshes the caption.
    slider->setValue(-6);
    QCOMPARE(environment.Stored(QStringLiteral("Gain")), QStringLiteral("-6"));
    QCOMPARE(WithoutMnemonic(frame->title()), QStringLiteral("Bass Increase +40 dB"));
    // Calling the refresh directly makes the title catch up with -6 and switch to the "Decrease"
    // wording.
    window.form->RefreshBassCaption();
    QCOMPARE(WithoutMnemonic(frame->title()), QStringLiteral("Bass Decrease -6 dB"));
}

void EffectControlsTest::everyKindOfChangeIsStoredAndComesBackAfterARestart()
{
    // The environment outlives the block below, so what the first window stored is still there
    // when the second window starts.
    TestEnvironment environment;
    {
        // This window lives only inside the block; its destruction at the closing brace acts as
        // closing the program.
        TestWindow window;
        window.Start();
        window.Find<QSlider>("Slider1")->setValue(-12);
        window.Find<QSlider>("Slider2")->setValue(9);
        auto* bitrate = window.Find<QComboBox>("Combo1");
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to stand
        // for a user's pick, and that pick stores the entry's text rather than its index.
        bitrate->setCurrentIndex(0);
        emit bitrate->activated(0);
        QCOMPARE(environment.Stored(QStringLiteral("kbps")), QStringLiteral("Same bit rate as input file"));
        auto* folder = window.Find<QLineEdit>("Text1");
        // The box is emptied first so the typed keys make up the whole text, one keystroke at a
        // time.
        folder->clear();
        folder->setFocus();
        QTest::keyClicks(folder, QStringLiteral("/mu"));
        // Each keystroke stores the text typed so far.
        QCOMPARE(environment.Stored(QStringLiteral("Output Folder")), QStringLiteral("/mu"));
        // A single click writes both keys of the pair, checked after the window is gone: Option1
        // False and Option2 True.
        window.Find<QRadioButton>("Option2")->click();
    }
    QCOMPARE(environment.Stored(QStringLiteral("Gain")), QStringLiteral("-12"));
    QCOMPARE(environment.Stored(QStringLiteral("Treble")), QStringLiteral("9"));
    QCOMPARE(environment.Stored(QStringLiteral("Option1")), QStringLiteral("False"));
    QCOMPARE(environment.Stored(QStringLiteral("Option2")), QStringLiteral("True"));
    TestWindow restarted;
    restarted.Start();
    // Starting from a store that holds only values the window itself wrote shows no dialog at all.
    QVERIFY(restarted.dialogs.shown.isEmpty());
    QCOMPARE(restarted.Find<QSlider>("Slider1")->value(), -12);
    // Unlike setValue during a session, start-up fills the title from the stored value, so -12
    // appears as "Bass Decrease -12 dB" without any movement.
    QCOMPARE(WithoutMnemonic(restarted.Find<QGroupBox>("Frame3")->title()), QStringLiteral("Bass Decrease -12 dB"));
    QCOMPARE(WithoutMnemonic(restarted.Find<QGroupBox>("Frame5")->title()), QStringLiteral("Treble Increase +9 dB"));
    QCOMPARE(restarted.Find<QComboBox>("Combo1")->currentIndex(), 0);
    QCOMPARE(restarted.Find<QLineEdit>("Text1")->text(), QStringLiteral("/mu"));
    QVERIFY(restarted.Find<QRadioButton>("Option2")->isChecked());
    // With Option2 restored as checked, Frame1 comes up disabled, as a click on Option2 leaves it
    // during a session.
    QVERIFY(!restarted.Find<QGroupBox>("Frame1")->isEnabled());
}

void EffectControlsTest::bitrateTextSelectsTheMatchingEntry_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");  // what the box took of the keys
    QTest::addColumn<QString>("left");   // its text once Enter leaves it
    QTest::addColumn<int>("entry");
    QTest::newRow("an entry typed over a picked one") << "320 kbps" << "64 kbps" << "64 kbps" << "64 kbps" << 11;
    QTest::newRow("a number is its rate") << "320 kbps" << "64" << "64" << "64 kbps" << 11;
    // Typing "32" is matched as its own rate, entry 15, and not as the start of the stored "320
    // kbps".
    QTest::newRow("a number is not the start of a longer one") << "320 kbps" << "32" << "32" << "32 kbps" << 15;
    // After "1" the keys that follow are refused, so the box holds "1" alone; Return then settles
    // on "192 kbps" at index 4.
    QTest::newRow("keys that make no rate are refused") << "320 kbps" << "100 kbps" << "1" << "192 kbps" << 4;
    // None of the letters are accepted, so the box stays empty, and leaving an empty box selects
    // entry 0.
    QTest::newRow("letters of no entry are refused") << "128 kbps" << "xyz" << "" << "Same bit rate as input file" << 0;
    // Matching ignores letter case, but on leaving, the text takes the entry's own lowercase
    // spelling.
    QTest::newRow("letter case takes the entry's") << "320 kbps" << "64 KBPS" << "64 KBPS" << "64 kbps" << 11;
    QTest::newRow("an emptied box is the first entry") << "320 kbps" << "" << "" << "Same bit rate as input file" << 0;
    // "99" matches no entry, so at start-up findText gives -1 and the free text is shown with no
    // entry selected; typing a real entry over it selects entry 18.
    QTest::newRow("an entry typed over a stored free text") << "99" << "8 kbps" << "8 kbps" << "8 kbps" << 18;
}

void EffectControlsTest::bitrateTextSelectsTheMatchingEntry()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, left);
    QFETCH(int, entry);
    TestEnvironment environment;
    environment.Store(QStringLiteral("kbps"), stored);
    TestWindow window;
    window.Start();
    auto* bitrate = window.Find<QComboBox>("Combo1");
    QCOMPARE(bitrate->currentIndex(), bitrate->findText(stored));
    QCOMPARE(bitrate->currentText(), stored);
    // Selecting all and then pressing Backspace empties the editable text, so typing starts from
    // nothing whatever was stored.
    bitrate->lineEdit()->selectAll();
    bitrate->setFocus();
    QTest::keyClick(bitrate, Qt::Key_Backspace);
    QTest::keyClicks(bitrate, typed);
    QCOMPARE(bitrate->currentText(), shown);
    // Each partial text is stored as it is typed, before the box makes it a whole entry.
    QCOMPARE(environment.Stored(QStringLiteral("kbps")), shown);
    // Leaving the box makes its text a whole entry.
    QTest::keyClick(bitrate, Qt::Key_Return);
    QCOMPARE(bitrate->currentText(), left);
    QCOMPARE(bitrate->currentIndex(), entry);
    QCOMPARE(environment.Stored(QStringLiteral("kbps")), left);

    // A second window started while the first still exists reads the same store and must come up
    // with the settled entry.
    TestWindow restarted;
    restarted.Start();
    QCOMPARE(restarted.Find<QComboBox>("Combo1")->currentIndex(), entry);
    QCOMPARE(restarted.Find<QComboBox>("Combo1")->currentText(), left);
}

void EffectControlsTest::optionsEnableTheFolderBoxAndStoreAPair()
{
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    auto* folder = window.Find<QLineEdit>("Text1");
    // A folder is set before the options are toggled, so the final check shows that disabling and
    // re-enabling keeps the text.
    folder->setText(QStringLiteral("/keep/"));
    QTest::mouseClick(window.Find<QRadioButton>("Option2"), Qt::LeftButton);
    QCOMPARE(environment.Stored(QStringLiteral("Option1")), QStringLiteral("False"));
    QCOMPARE(environment.Stored(QStringLiteral("Option2")), QStringLiteral("True"));
    // Choosing Option2 disables both the folder box and its browse button, PushButton7.
    QVERIFY(!folder->isEnabled());
    QVERIFY(!window.Find<QPushButton>("PushButton7")->isEnabled());
    QTest::mouseClick(window.Find<QRadioButton>("Option1"), Qt::LeftButton);
    QCOMPARE(environment.Stored(QStringLiteral("Option1")), QStringLiteral("True"));
    QCOMPARE(environment.Stored(QStringLiteral("Option2")), QStringLiteral("False"));
    QVERIFY(folder->isEnabled());
    QVERIFY(window.Find<QPushButton>("PushButton7")->isEnabled());
    QCOMPARE(folder->text(), QStringLiteral("/keep/"));
}

void EffectControlsTest::browseForTheOutputFolder_data()
{
    QTest::addColumn<QString>("returned");
    QTest::addColumn<QString>("box");
    // The returned folder gets a trailing "/" in the box, but a path that already ends with one,
    // including the root, keeps it unchanged.
    QTest::newRow("a folder") << "/music/out" << "/music/out/";
    QTest::newRow("the root") << "/" << "/";
    QTest::newRow("already with its separator") << "/music/" << "/music/";
}

void EffectControlsTest::browseForTheOutputFolder()
{
    QFETCH(QString, returned);
    QFETCH(QString, box);
    TestEnvironment environment;
    // The stored LastFolderDot is handed to the folder dialog as its extra argument, checked below
    // as "/earlier".
    environment.Store(QStringLiteral("LastFolderDot"), QStringLiteral("/earlier"));
    TestWindow window;
    window.Start();
    // One scripted answer is queued, so the browse dialog returns this path.
    window.dialogs.folderAnswers = {returned};
    QTest::mouseClick(window.Find<QPushButton>("PushButton7"), Qt::LeftButton);
    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.dialogs.shown[0].kind, ScriptedDialogs::Kind::BrowseForFolder);
    QCOMPARE(window.dialogs.shown[0].title, QStringLiteral("Please select folder:"));
    QCOMPARE(window.dialogs.shown[0].extra, QStringLiteral("/earlier"));
    QCOMPARE(window.Find<QLineEdit>("Text1")->text(), box);
    QCOMPARE(environment.Stored(QStringLiteral("Output Folder")), box);
    // LastFolderDot keeps the path exactly as the dialog returned it, without the separator the
    // box adds.
    QCOMPARE(environment.Stored(QStringLiteral("LastFolderDot")), returned);
}

void EffectControlsTest::cancelledBrowseChangesNothing()
{
    TestEnvironment environment;
    environment.Store(QStringLiteral("Output Folder"), QStringLiteral("/out/"));
    TestWindow window;
    window.Start();
    // No folder answer is queued here, and the test expects everything to stay as it was, as after
    // a cancel.
    QTest::mouseClick(window.Find<QPushButton>("PushButton7"), Qt::LeftButton);
    QCOMPARE(window.dialogs.shown.size(), 1);
    // With no LastFolderDot stored, the dialog is given an empty extra argument.
    QCOMPARE(window.dialogs.shown[0].extra, QString());
    QCOMPARE(window.Find<QLineEdit>("Text1")->text(), QStringLiteral("/out/"));
    QCOMPARE(environment.Stored(QStringLiteral("Output Folder")), QStringLiteral("/out/"));
    // The cancelled browse is expected to leave LastFolderDot unwritten, which Stored reports here
    // as "<missing>".
    QCOMPARE(environment.Stored(QStringLiteral("LastFolderDot")), QStringLiteral("<missing>"));
}

void EffectControlsTest::choicesTheStoreDoesNotKeepAreTold()
{
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    // The warning names the settings file path, so the expected text is built from the
    // environment's own path.
    const QString told = QStringLiteral("Brevanto cannot save your choices, so it will not remember them next time: "
                                        "the settings file \"")
                         + environment.SettingsFile() + QStringLiteral("\" cannot be written.");
    // The store becomes unwritable only after Start, so the failures come from changes made during
    // the session.
    environment.SetSettingsWritable(false);
    auto* slider = window.Find<QSlider>("Slider1");
    // Two slider changes and a text change each fail to store, yet the expected messages below
    // hold the warning only once.
    slider->setValue(5);
    slider->setValue(6);
    window.Find<QLineEdit>("Text1")->setText(QStringLiteral("/out/"));
    // Told once, not at every step; the handler with a report of its own reports its line.
    window.dialogs.folderAnswers = {QStringLiteral("/music")};
    // Browsing also fails to store; its handler shows its own error report with its line instead
    // of a second copy of the warning.
    QTest::mouseClick(window.Find<QPushButton>("PushButton7"), Qt::LeftButton);
    QCOMPARE(window.dialogs.MessageTexts(),
             (QStringList{told, QStringLiteral("Path/File access error\r\nin Brevanto2021/08/31.Form1.PushButton7_Click "
                                               "at line 106\r\rPlease email screenshot of this message to "
                                               "support@brevanto.com")}));
    QCOMPARE(window.dialogs.shown.first().icon, Dialogs::Icon::Warning);

    // Once the file is writable again, the next change is stored and no message is added, so the
    // count stays at 2.
    environment.SetSettingsWritable(true);
    slider->setValue(7);
    QCOMPARE(environment.Stored(QStringLiteral("Gain")), QStringLiteral("7"));
    QCOMPARE(window.dialogs.MessageTexts().size(), 2);
    // A store that fails again after it worked is told again.
    environment.SetSettingsWritable(false);
    // A failure after a success shows the warning again, making it the third message.
    slider->setValue(8);
    QCOMPARE(window.dialogs.MessageTexts().size(), 3);
    QCOMPARE(window.dialogs.MessageTexts().last(), told);
}

QTEST_MAIN(EffectControlsTest)
#include "tst_effect_controls.moc"

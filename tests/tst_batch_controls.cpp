// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTool.h"
#include "FolderTree.h"
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "app/QtDialogs.h"
#include "app/ReportBox.h"
#include "filelist/FileListView.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {
// Each locked control shows this as both its tool tip and its accessible description while a batch
// runs.
const QString Reason = QStringLiteral("not while converting");

// Every control of the window that acts on the list or the choices.
const QStringList LockedControls{"PushButton1", "PushButton3", "PushButton2", "PushButton4", "PushButton5",
                                 "Slider1",     "Slider2",     "Combo1",      "Option1",     "Option2",
                                 "Check1",      "Text1",       "PushButton7"};

// What a control tells the user, compared as a whole; the defaulted == compares the three fields
// in turn.
struct Said {
    bool enabled;
    QString toolTip;
    QString description;
    bool operator==(const Said&) const = default;
};

Said WhatItSays(QWidget* control)
{
    return {control->isEnabled(), control->toolTip(), control->accessibleDescription()};
}

// A press, a drag across, the wheel and the keys that move or type: everything a user may try.
void TryEverything(QWidget* control)
{
    const QPoint centre = control->rect().center();
    QTest::mouseClick(control, Qt::LeftButton, {}, centre);
    // A second click near the right edge and a drag from the left edge to the right reach parts of
    // a control that a click at the centre misses.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() - 3, centre.y()));
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(2, centre.y()));
    QTest::mouseMove(control, QPoint(control->width() - 2, centre.y()));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(control->width() - 2, centre.y()));
    // An angle delta of 120 is one wheel notch upward.
    QWheelEvent wheel(centre, control->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(control, &wheel);
    for (const int key : {Qt::Key_PageUp, Qt::Key_Right, Qt::Key_End, Qt::Key_Space, Qt::Key_Return, Qt::Key_Down})
        QTest::keyClick(control, Qt::Key(key));
    // Typed digits try any control that takes text.
    QTest::keyClicks(control, QStringLiteral("64"));
}
}  // namespace

// While a batch runs, what would change its list or its choices cannot be used, and says why;
// the list stays readable; Esc asks to stop, naming the files the batch would leave.
class BatchControlsTest : public QObject {
    Q_OBJECT

private slots:
    void everyControlWorksOrSaysWhyNotDuringABatch();
    void theStopBoxShowsTheFilesLeftInFull();
};

void BatchControlsTest::everyControlWorksOrSaysWhyNotDuringABatch()
{
    TestEnvironment environment;
    const QString bin = environment.Path(QStringLiteral("bin"));
    const QString started = environment.FencedToolFile(QStringLiteral("started"));
    // `started` and `go` are the files through which the fake sox below and the test signal each
    // other: sox makes the first, waits for the second, then runs the program named by $sox with
    // the same arguments, so the batch stays paused at its first file as long as needed.
    const QString go = environment.FencedToolFile(QStringLiteral("go"));
    // sox tells that it runs, then waits for the test to let it go on.
    WriteFakeSox(bin, QStringLiteral(": > '%1'; while [ ! -e '%2' ]; do sleep 0.05; done; exec \"$sox\" \"$@\"")
                          .arg(started, go));
    const QStringList files = Tones(environment, {"a.mp3", "b.mp3", "c.mp3"});
    const PathPrepend path(bin);
    // A stored Gain of 6 shows up as Slider1's value, checked once the batch has begun.
    environment.Store(QStringLiteral("Gain"), QStringLiteral("6"));
    environment.Store(QStringLiteral("Output Folder"), environment.Path(QStringLiteral("out/")));
    QDir().mkpath(environment.Path(QStringLiteral("out")));
    TestWindow window;
    window.Start();
    auto* list = window.Find<FileListView>(QStringLiteral("ListView1"));
    for (const QString& file : files)
        list->Append(file);
    // What each control says before the batch, compared after it with what it says then.
    QMap<QString, Said> before;
    for (const QString& name : LockedControls)
        before[name] = WhatItSays(window.Find<QWidget>(name));
    // The list's first action is the one checked here as undo.
    auto* undo = list->actions().first();
    const QString undoTip = undo->toolTip();
    QVERIFY(undo->isEnabled());

    window.Find<QPushButton>(QStringLiteral("PushButton2"))->click();
    // Once `started` exists sox is waiting, so the batch is surely running for every check below;
    // 30 seconds is the limit.
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(started); }, 30000));
    // Dialogs shown so far are dropped, so the counts below see only what the attempts caused.
    window.dialogs.shown.clear();
    // The settings file as it stands, to show that no attempt stores a choice.
    const QByteArray settings = Contents(environment.SettingsFile());
    auto* bass = window.Find<QSlider>(QStringLiteral("Slider1"));
    QCOMPARE(bass->value(), 6);

    for (const QString& name : LockedControls) {
        QWidget* control = window.Find<QWidget>(name);
        // Before anything is tried, each control is disabled and gives Reason as tip and
        // description.
        QCOMPARE(WhatItSays(control), (Said{false, Reason, Reason}));
        TryEverything(control);
    }
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->toolTip(), Reason);
    // Triggering the disabled undo must change nothing either.
    undo->trigger();
    // Nothing happened: no dialog, no choice changed or stored, the list as it was.
    QCOMPARE(window.dialogs.shown.size(), 0);
    QCOMPARE(Contents(environment.SettingsFile()), settings);
    QCOMPARE(bass->value(), 6);
    QCOMPARE(window.ListTexts(), files);

    // The list can be read and scrolled, but refuses what would change it.
    QVERIFY(list->isEnabled());
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(1));
    // Ctrl+Up and Ctrl+Down on the second entry, then Delete and a double click on the first: each
    // must leave the list and the dialogs alone.
    for (const int key : {Qt::Key_Up, Qt::Key_Down})
        QTest::keyClick(list, Qt::Key(key), Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    QCOMPARE(window.ListTexts(), files);
    QCOMPARE(window.dialogs.shown.size(), 0);

    // Esc asks, naming the files not converted yet; No goes on.
    QTest::keyClick(window.form.get(), Qt::Key_Escape);
    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.dialogs.shown[0].kind, ScriptedDialogs::Kind::Question);
    QCOMPARE(window.dialogs.shown[0].text, QStringLiteral("Stop converting? Files already converted are kept."));
    const QString folder = environment.Root() + QStringLiteral("/in/");
    QCOMPARE(window.dialogs.shown[0].details,
             QStringLiteral("3 files are not converted yet:\na.mp3 (in %1)\nb.mp3 (in %1)\nc.mp3 (in %1)").arg(folder));
    QVERIFY(window.form->IsConverting());

    // Making `go` releases the fake sox, and the three files convert.
    MakeFile(go);
    QVERIFY(window.WaitForBatchEnd());
    // Done. as the last message: answering the stop question lost no file.
    QCOMPARE(window.dialogs.MessageTexts().last(), QStringLiteral("Done."));
    // Afterwards every control is as it was, with its own tip and description.
    for (const QString& name : LockedControls)
        QCOMPARE(WhatItSays(window.Find<QWidget>(name)), before.value(name));
    QVERIFY(undo->isEnabled());
    QCOMPARE(undo->toolTip(), undoTip);
}

void BatchControlsTest::theStopBoxShowsTheFilesLeftInFull()
{
    TestEnvironment environment;
    const QString bin = environment.Path(QStringLiteral("bin"));
    const QString started = environment.FencedToolFile(QStringLiteral("started"));
    // This sox marks its start and then sleeps for 30 seconds, so the batch ends in time only by
    // being stopped.
    WriteFakeSox(bin, QStringLiteral(": > '%1'; exec sleep 30").arg(started));
    const QString folder = environment.Path(QStringLiteral("Music/The Band/Live"));
    QStringList files;
    for (const char* name : {"First Song Of The Evening.mp3", "Second.mp3"}) {
        files.append(folder + u'/' + QString::fromLatin1(name));
        MakeMp3(files.last(), {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")});
    }
    const PathPrepend path(bin);
    environment.Store(QStringLiteral("Gain"), QStringLiteral("6"));
    environment.Store(QStringLiteral("Output Folder"), environment.Path(QStringLiteral("out/")));
    QDir().mkpath(environment.Path(QStringLiteral("out")));
    // Real Qt dialogs here, not scripted ones, so the box's layout can be measured.
    QtDialogs dialogs;
    Form1 form(dialogs, QStringLiteral(BREVANTO_PROGRAM_DIR));
    dialogs.SetOwner(&form);
    form.Form_Load();
    form.show();
    // The window must be on screen before keys and modal boxes reach it.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const QString& file : files)
        form.findChild<FileListView*>(QStringLiteral("ListView1"))->Append(file);

    QString question;
    QString details;
    bool linesFit = false;
    int boxes = 0;
    // The stop box is answered Yes once looked at; the closing message after it, OK.
    QTimer look;
    connect(&look, &QTimer::timeout, [&] {
        // Every 50 ms the timer looks for a visible modal widget and does nothing when there is
        // none.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        ++boxes;
        // The first report box while `question` is empty is the stop question: its text and
        // details are read and Yes is clicked; any later box gets Return.
        if (auto* box = qobject_cast<ReportBox*>(modal); box && question.isEmpty()) {
            question = box->findChild<QLabel*>(QStringLiteral("text"))->text();
            auto* area = box->findChild<QPlainTextEdit*>(QStringLiteral("details"));
            details = area->toPlainText();
            // A horizontal scroll bar whose maximum is 0 means every line of the details fits the
            // width, long file name and folder included.
            linesFit = area->isVisible() && area->horizontalScrollBar()->maximum() == 0;
            box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Yes)->click();
        } else {
            QTest::keyClick(modal, Qt::Key_Return);
        }
    });
    form.findChild<QPushButton*>(QStringLiteral("PushButton2"))->click();
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(started); }, 30000));
    // The timer is started before Esc so it can answer the stop box while the test waits on it.
    look.start(50);
    QTest::keyClick(&form, Qt::Key_Escape);
    // The Yes ends the batch; the wait is over once the form no longer converts.
    QVERIFY(QTest::qWaitFor([&] { return !form.IsConverting(); }, 30000));
    look.stop();

    QCOMPARE(question, QStringLiteral("Stop converting? Files already converted are kept."));
    QCOMPARE(details, QStringLiteral("2 files are not converted yet:\nFirst Song Of The Evening.mp3 (in %1/)\n"
                                     "Second.mp3 (in %1/)")
                          .arg(folder));
    QVERIFY(linesFit);
    // Exactly two ticks met a visible modal, the stop question and the closing message, each
    // answered on the tick that found it.
    QCOMPARE(boxes, 2);
}

QTEST_MAIN(BatchControlsTest)
#include "tst_batch_controls.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "app/QtDialogs.h"
#include "app/ReportBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>

// The message at the end of a batch, as the window shows it.
class ClosingMessageTest : public QObject {
    Q_OBJECT

private slots:
    void firstLineAndIconTellHowTheBatchWent_data();
    void firstLineAndIconTellHowTheBatchWent();
    void sixtyFailuresFitTheScreenWithOkInView();
};

namespace {
// `good` tones and `bad` text files named .mp3 in the list, in that order.
QStringList MakeInputs(const TestEnvironment& environment, int good, int bad)
{
    QStringList inputs;
    for (int i = 1; i <= good; ++i) {
        inputs.append(environment.Path(QStringLiteral("in/tone%1.mp3").arg(i)));
        MakeMp3(inputs.last(), {QStringLiteral("0.5"), QStringLiteral("sine"), QStringLiteral("440")});
    }
    for (int i = 1; i <= bad; ++i) {
        inputs.append(environment.Path(QStringLiteral("in/notes%1.mp3").arg(i)));
        WriteFile(inputs.last(), "just some notes\n");
    }
    return inputs;
}

// Fills the form's controls by object name; each name must exist on the form, since findChild
// returns null for an unknown name and the result is used at once.
void Prepare(Form1& form, const TestEnvironment& environment, const QStringList& inputs)
{
    form.findChild<QSlider*>(QStringLiteral("Slider1"))->setValue(5);
    // Output goes to the environment's out/ folder, given with its trailing slash.
    form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(environment.Path(QStringLiteral("out/")));
    // Files enter the list in MakeInputs order, so the good tones come before the text files.
    for (const QString& input : inputs)
        form.findChild<FileListView*>(QStringLiteral("ListView1"))->Append(input);
}
}  // namespace

// The three rows cover no, some and all failures; the warning icon is expected whenever `bad` is
// above zero. For 3 good and 1 bad, the first line counts 3 converted out of 4 listed.
void ClosingMessageTest::firstLineAndIconTellHowTheBatchWent_data()
{
    QTest::addColumn<int>("good");
    QTest::addColumn<int>("bad");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<bool>("warning");
    QTest::newRow("all converted") << 3 << 0 << "Done." << false;
    QTest::newRow("some failed") << 3 << 1 << "3 of 4 files were converted." << true;
    QTest::newRow("all failed") << 0 << 3 << "0 of 3 files were converted." << true;
}

void ClosingMessageTest::firstLineAndIconTellHowTheBatchWent()
{
    QFETCH(int, good);
    QFETCH(int, bad);
    QFETCH(QString, firstLine);
    QFETCH(bool, warning);
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    const QStringList inputs = MakeInputs(environment, good, bad);
    Prepare(*window.form, environment, inputs);
    // Dialogs recorded while the window started are dropped, so the count of one below counts only
    // the closing message.
    window.dialogs.shown.clear();
    // The click starts the batch; WaitForBatchEnd returning false fails the test instead of
    // reading a half-finished record.
    window.Find<QPushButton>(QStringLiteral("PushButton2"))->click();
    QVERIFY(window.WaitForBatchEnd());

    QCOMPARE(window.dialogs.shown.size(), 1);
    const ScriptedDialogs::Shown& shown = window.dialogs.shown.first();
    QCOMPARE(shown.title, QStringLiteral("Brevanto"));
    QCOMPARE(shown.text, firstLine);
    QCOMPARE(shown.icon, warning ? Dialogs::Icon::Warning : Dialogs::Icon::None);
    // Expected details: empty with no failures, otherwise a heading and one line per text file in
    // list order. With bad = 1 this is the heading, then "notes1.mp3 (in <environment>/in/): not
    // an MP3 file".
    QString details;
    if (bad > 0)
        details = QStringLiteral("These files could not be converted:");
    const QString folder = environment.Path(QStringLiteral("in/"));
    for (int i = 1; i <= bad; ++i)
        details += QStringLiteral("\nnotes%1.mp3 (in %2): not an MP3 file").arg(i).arg(folder);
    QCOMPARE(shown.details, details);
}

// Uses the real QtDialogs instead of the scripted ones, so the real ReportBox is laid out and can
// be measured against the screen.
void ClosingMessageTest::sixtyFailuresFitTheScreenWithOkInView()
{
    TestEnvironment environment;
    QtDialogs dialogs;
    Form1 form(dialogs, QStringLiteral(BREVANTO_PROGRAM_DIR));
    dialogs.SetOwner(&form);
    form.Form_Load();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Sixty failing inputs give a details list of 61 lines, tall enough to need the height limit.
    const QStringList inputs = MakeInputs(environment, 0, 60);
    // Audio of another kind goes to sox's readers, whose failures are told in plain words too.
    for (const QString& input : inputs)
        WriteFile(input, "RIFF and then some notes\n");
    Prepare(form, environment, inputs);

    // The available area comes from the offscreen screen set up in main; the height check confirms
    // that configuration took effect.
    const QRect screen = form.screen()->availableGeometry();
    QCOMPARE(screen.height(), 1024);
    QString firstLine;
    int detailLines = 0;
    QRect boxArea;
    QRect okArea;
    bool okShown = false;
    // Looks at the box once it shows, then presses its OK.
    QTimer look;
    // The box is modal, so the checks run from this timer, which fires while the box waits; it
    // polls until a visible ReportBox is the active modal widget.
    connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<ReportBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped first, so the box is read only once.
        look.stop();
        firstLine = box->findChild<QLabel*>(QStringLiteral("text"))->text();
        // A heading line plus one line per failed file.
        detailLines = box->findChild<QPlainTextEdit*>(QStringLiteral("details"))->document()->lineCount();
        boxArea = box->frameGeometry();
        QPushButton* ok = box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        okShown = ok->isVisible();
        // Mapped to global coordinates so the OK area compares with the frame geometry and the
        // screen in the same coordinates.
        okArea = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        // Return closes the box so the batch can finish and IsConverting turns false.
        QTest::keyClick(box, Qt::Key_Return);
    });
    look.start(50);
    form.findChild<QPushButton*>(QStringLiteral("PushButton2"))->click();
    // Waits up to 300000 ms, five minutes, for the conversion to end.
    QVERIFY(QTest::qWaitFor([&form] { return !form.IsConverting(); }, 300000));

    QCOMPARE(firstLine, QStringLiteral("0 of 60 files were converted."));
    QCOMPARE(detailLines, 1 + 60);
    // On failure the message shows the box's height.
    QVERIFY2(boxArea.height() <= screen.height(), qPrintable(QString::number(boxArea.height())));
    QVERIFY(screen.contains(boxArea));
    QVERIFY(okShown);
    // OK must lie inside both the box frame and the screen, so it can be seen without scrolling or
    // moving the box.
    QVERIFY(boxArea.contains(okArea));
    QVERIFY(screen.contains(okArea));
}

// A screen of 1280 by 1024 pixels, as users of the smaller screens have.
int main(int argc, char* argv[])
{
    // The offscreen platform reads its screen geometry from this JSON file; QT_QPA_PLATFORM must
    // be set before QApplication is built, because the platform plugin is chosen in its
    // constructor.
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    WriteFile(config, R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280, "height": 1024,
                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    QApplication app(argc, argv);
    ClosingMessageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_closing_message.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "FakeTool.h"
#include "ScriptedDialogs.h"
#include "TaggedMp3.h"
#include "TestEnvironment.h"
#include "batch/BatchJob.h"
#include "batch/WorkingFiles.h"
#include "platform/PathUtils.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
const QString Title = QStringLiteral("Brevanto");

// A short sine tone as MP3, the input most tests convert.
void MakeTone(const QString& path)
{
    MakeMp3(path, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")});
}

QStringList FilesIn(const QString& folder)
{
    // Hidden and system entries are listed too, sorted by name, so a working file left behind
    // under a dot name would still fail the comparisons.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

class BatchFailuresTest : public QObject {
    Q_OBJECT

private slots:
    void badInputsAreListedAndGoodOnesConvert();
    void unwritableOutputFolderFailsEveryFileAndKeepsInputs();
    void failedRunsAreNeverReportedAsSuccess_data();
    void failedRunsAreNeverReportedAsSuccess();
    void usersFilesBesideTheInputAreNeverOverwritten();
    void anInputThatCannotBeReplacedStaysAndTheResultIsKept();
    void anEarlierResultIsReplaced();
    void awkwardNamesConvertLikeAnyOther();
    void aListThatShrankIsReportedAndTheBatchGoesOn();
    void reasonsNameTheCause_data();
    void reasonsNameTheCause();
};

void BatchFailuresTest::badInputsAreListedAndGoodOnesConvert()
{
    TestEnvironment environment;
    const QString in = environment.Path(QStringLiteral("in/"));
    MakeTone(in + QStringLiteral("good1.mp3"));
    MakeTone(in + QStringLiteral("good2.mp3"));
    QByteArray scrambled = Contents(in + QStringLiteral("good1.mp3"));
    // XOR with 0x55 keeps the size but scrambles every byte, so the file is neither empty nor MP3.
    for (char& byte : scrambled)
        byte = char(byte ^ 0x55);
    WriteFile(in + QStringLiteral("corrupt.mp3"), scrambled);
    WriteFile(in + QStringLiteral("text.mp3"), "just some notes\n");
    WriteFile(in + QStringLiteral("empty.mp3"), {});
    MakeTone(in + QStringLiteral("deleted.mp3"));
    // deleted.mp3 is made and removed, so it is in the list but absent when the batch reaches it.
    QFile::remove(in + QStringLiteral("deleted.mp3"));
    // The inputs as they were, to prove the batch changed none; deleted.mp3 is not among them.
    QMap<QString, QByteArray> before;
    for (const QString& name : FilesIn(in))
        before[name] = Contents(in + name);

    ListedControls controls;
    controls.bass = 6;
    controls.treble = -3;
    controls.bitrate = QStringLiteral("Same bit rate as input file");
    controls.folder = environment.Path(QStringLiteral("out/"));
    // Good files first and last: the batch must go on past four failures to reach good2.
    for (const char* name : {"good1", "corrupt", "text", "empty", "deleted", "good2"})
        controls.files.append(in + QLatin1String(name) + QStringLiteral(".mp3"));

    // Each in plain words.
    const auto failed = [&](const char* name, const char* reason) {
        return ListedFile(in + QLatin1String(name) + QStringLiteral(".mp3"), QLatin1String(reason));
    };
    // The failures are listed in list order under one heading, each with its own reason.
    QCOMPARE(RunBatch(controls),
             QStringList{QStringLiteral("2 of 6 files were converted.\n\n") + NotConvertedHeading
                         + failed("corrupt", "not an MP3 file") + u'\n' + failed("text", "not an MP3 file") + u'\n'
                         + failed("empty", "empty file") + u'\n' + failed("deleted", "file not found")});
    // Only the two good files reach the output folder.
    QCOMPARE(FilesIn(controls.folder), (QStringList{"good1.mp3", "good2.mp3"}));
    for (const QString& name : FilesIn(in))
        QCOMPARE(Contents(in + name), before.value(name));
    // No file was added beside the inputs either.
    QCOMPARE(FilesIn(in).size(), before.size());
}

void BatchFailuresTest::unwritableOutputFolderFailsEveryFileAndKeepsInputs()
{
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    MakeTone(input);
    const QByteArray original = Contents(input);
    ListedControls controls;
    controls.bass = 3;
    // Even root cannot make files in /proc.
    controls.folder = QStringLiteral("/proc/");
    controls.files = {input};
    QCOMPARE(RunBatch(controls),
             QStringList{QStringLiteral("0 of 1 file was converted.\n\n") + NotConvertedHeading
                         + ListedFile(input, QStringLiteral("the result could not be saved in /proc/: the folder cannot "
                                                            "hold files"))});
    // The input keeps its bytes when the output cannot be written.
    QCOMPARE(Contents(input), original);
}

void BatchFailuresTest::failedRunsAreNeverReportedAsSuccess_data()
{
    QTest::addColumn<QString>("soxBody");  // what the stand-in does after answering -h
    QTest::addColumn<QString>("reason");  // as the closing message lists it
    QTest::newRow("exit status 2") << "echo 'sox WARN mp3: odd' >&2; echo 'sox FAIL sox: effect bass failed' >&2; exit 2"
                                   << "sox could not convert it";
    // Half a file goes to $target, then the script kills itself with SIGKILL, so sox ends by a
    // signal.
    QTest::newRow("crash after writing half") << "echo half > \"$target\"; kill -9 $$" << "sox stopped before it was done";
    // Exits 0 after leaving $target empty.
    QTest::newRow("success without audio") << ": > \"$target\"" << "sox wrote no audio";
    // Exits 0 without writing anything.
    QTest::newRow("success without any file") << "exit 0" << "sox wrote no audio";
}

void BatchFailuresTest::failedRunsAreNeverReportedAsSuccess()
{
    QFETCH(QString, soxBody);
    QFETCH(QString, reason);
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    MakeTone(input);
    const QByteArray original = Contents(input);
    const QString bin = environment.Path(QStringLiteral("bin"));
    // The row's body becomes a fake sox in bin.
    WriteFakeSox(bin, soxBody);
    const PathPrepend path(bin);

    // Each failure is tried into an output folder and in place, and both runs must report it.
    for (const bool inPlace : {false, true}) {
        ListedControls controls;
        controls.bass = 25;
        controls.saveToFolder = !inPlace;
        controls.folder = environment.Path(QStringLiteral("out/"));
        controls.files = {input};
        QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("0 of 1 file was converted.\n\n") + NotConvertedHeading
                                                 + ListedFile(input, reason)});
        // Neither mode leaves a partial result in out/ or a working file beside the input, and the
        // input keeps its bytes.
        QCOMPARE(FilesIn(controls.folder), QStringList());
        QCOMPARE(FilesIn(environment.Root() + QStringLiteral("/in")), QStringList{QStringLiteral("song.mp3")});
        QCOMPARE(Contents(input), original);
    }
}

void BatchFailuresTest::usersFilesBesideTheInputAreNeverOverwritten()
{
    TestEnvironment environment;
    const QString in = environment.Path(QStringLiteral("in/"));
    MakeTone(in + QStringLiteral("song.mp3"));
    const QByteArray original = Contents(in + QStringLiteral("song.mp3"));
    // The user holds the numbered name and the working names a batch takes first: the first
    // two and, past a free one, the fourth.
    const QString first = FileNameOfPath(WorkingNames().Next(in, QStringLiteral(".mp3")));
    const QString stem = first.left(first.lastIndexOf(u'-') + 1);
    QStringList usersFiles{QStringLiteral("song1.mp3")};
    for (int number : {1, 2, 4})
        usersFiles.append(stem + QString::number(number) + QStringLiteral(".mp3"));
    for (const QString& name : usersFiles)
        WriteFile(in + name, "mine: " + name.toUtf8());

    ListedControls controls;
    controls.bass = 25;
    controls.treble = -25;
    controls.saveToFolder = false;
    controls.files = {in + QStringLiteral("song.mp3")};
    // With all those names taken the batch still reports Done.
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});
    for (const QString& name : usersFiles)
        QCOMPARE(Contents(in + name), "mine: " + name.toUtf8());
    QStringList expected = usersFiles + QStringList{QStringLiteral("song.mp3")};
    expected.sort();
    QStringList present = FilesIn(in);
    present.sort();
    // Afterwards the folder holds the user's files and song.mp3, nothing more: free names were
    // used and no working file was left.
    QCOMPARE(present, expected);
    // song.mp3 now holds the converted result.
    QVERIFY(Contents(in + QStringLiteral("song.mp3")) != original);
}

void BatchFailuresTest::anInputThatCannotBeReplacedStaysAndTheResultIsKept()
{
    TestEnvironment environment;
    const QString in = environment.Path(QStringLiteral("in/"));
    const QString input = in + QStringLiteral("song.mp3");
    MakeTone(input);
    WriteFile(in + QStringLiteral("song1.mp3"), "mine");
    const QByteArray original = Contents(input);
    // An immutable file cannot be renamed over, not even by root.
    if (RunTool(QStringLiteral("chattr"), {QStringLiteral("+i"), input}) != 0)
        QSKIP("this file system or user cannot make a file immutable");

    ListedControls controls;
    controls.bass = 4;
    controls.saveToFolder = false;
    controls.files = {input};
    const QStringList messages = RunBatch(controls);
    // The flag is cleared before any check, so a failing QCOMPARE cannot leave an immutable file
    // behind.
    RunTool(QStringLiteral("chattr"), {QStringLiteral("-i"), input});

    // song1.mp3 is taken, so the result is kept as song2.mp3 and the file counts as converted with
    // a problem; the reason carries the system's error text.
    QCOMPARE(messages, QStringList{QStringLiteral("1 of 1 file was converted, 1 of them with a problem.\n\n")
                                   + WithProblemHeading
                                   + ListedFile(input, QStringLiteral("the original could not be replaced: Operation not "
                                                                      "permitted; the result is kept as ")
                                                           + in + QStringLiteral("song2.mp3"))});
    QCOMPARE(Contents(input), original);
    QCOMPARE(Contents(in + QStringLiteral("song1.mp3")), QByteArray("mine"));
    // Exactly three files: the original, the user's and the kept result.
    QCOMPARE(FilesIn(in), (QStringList{"song.mp3", "song1.mp3", "song2.mp3"}));
    // More than 1000 bytes: real audio, not an empty file.
    QVERIFY(Contents(in + QStringLiteral("song2.mp3")).size() > 1000);
}

void BatchFailuresTest::anEarlierResultIsReplaced()
{
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    MakeTone(input);
    const QString out = environment.Path(QStringLiteral("out/"));
    // An earlier result with the same name waits in the output folder.
    WriteFile(out + QStringLiteral("song.mp3"), "an earlier result");
    ListedControls controls;
    controls.treble = 4;
    controls.folder = out;
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});
    // It is replaced where it is: no numbered copy beside it, and the file now holds audio.
    QCOMPARE(FilesIn(out), QStringList{QStringLiteral("song.mp3")});
    QVERIFY(Contents(out + QStringLiteral("song.mp3")).size() > 1000);
}

void BatchFailuresTest::awkwardNamesConvertLikeAnyOther()
{
    TestEnvironment environment;
    // A folder name with an apostrophe, double quotes, a dollar sign and a non-ASCII letter.
    const QString folder = environment.Path(QStringLiteral("it's \"$HOME\" ß/"));
    // Quotes, $PATH and backticks, a newline, and a leading dash that a tool could read as an
    // option.
    const QStringList names{"a \"quoted\" $PATH `id` name.mp3", "line\nbreak ü.mp3", "-n.mp3"};
    QMap<QString, QByteArray> before;
    ListedControls controls;
    controls.bass = -4;
    controls.bitrate = QStringLiteral("Same bit rate as input file");
    controls.saveToFolder = false;
    for (const QString& name : names) {
        MakeTone(folder + name);
        before[name] = Contents(folder + name);
        controls.files.append(folder + name);
    }
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});
    // No file was added: each result replaced its input.
    QCOMPARE(FilesIn(folder).size(), names.size());
    // Each input changed; a failure prints the name at fault.
    for (const QString& name : names)
        QVERIFY2(Contents(folder + name) != before.value(name), qPrintable(name));
}

void BatchFailuresTest::aListThatShrankIsReportedAndTheBatchGoesOn()
{
    // The count is read once; an entry that went away meanwhile is an error of its own line.
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    MakeTone(input);
    ListedControls controls;
    controls.bass = 2;
    controls.folder = environment.Path(QStringLiteral("out/"));
    controls.files = {input};
    // listedAtStart names two entries while the list holds one, so the second is missing when the
    // batch reaches it.
    controls.listedAtStart = {input, environment.Path(QStringLiteral("in/gone.mp3"))};
    // An error box for the missing entry comes first, then the closing count of 1 of 2, with the
    // good file converted.
    QCOMPARE(RunBatch(controls),
             (QStringList{QStringLiteral("Subscript out of range\r\nin Brevanto2021/08/31.Form1.PushButton2_Click "
                                         "at line 112\r\rPlease email screenshot of this message to support@brevanto.com"),
                          QStringLiteral("1 of 2 files were converted.")}));
    QCOMPARE(FilesIn(controls.folder), QStringList{QStringLiteral("song.mp3")});
}

void BatchFailuresTest::reasonsNameTheCause_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QString>("message");  // "IN" for the input's name and folder
    QTest::newRow("WAV audio under an .mp3 name, in place")
        << "wav" << true
        << "0 of 1 file was converted.\n\n" + NotConvertedHeading + "IN: it is not MP3 audio, whatever its name says, "
           "so the result could not be checked against it";
    QTest::newRow("a tag whose size field is damaged")
        << "tag size" << false
        << "1 of 1 file was converted, 1 of them with a problem.\n\n" + WithProblemHeading
               + "IN: its tags could not be read and were not copied";
}

void BatchFailuresTest::reasonsNameTheCause()
{
    QFETCH(QString, damage);
    QFETCH(bool, inPlace);
    QFETCH(QString, message);
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    // WAV audio under the .mp3 name: sox writes ten seconds of sine to song.wav, which is then
    // renamed.
    if (damage == QStringLiteral("wav")) {
        const QString wav = environment.Path(QStringLiteral("song.wav"));
        QCOMPARE(RunTool(QStringLiteral("sox"), {QStringLiteral("-n"), wav, QStringLiteral("synth"), QStringLiteral("10"),
                                                 QStringLiteral("sine"), QStringLiteral("440")}),
                 0);
        QVERIFY(QFile::rename(wav, input));
    } else {
        MakeTone(input);
        WriteFullTagSet(input, 4);
        QByteArray bytes = Contents(input);
        // A size byte of a tag header has its top bit clear; a set one makes the header unreadable.
        bytes[6] = char(bytes[6] | 0x80);
        WriteFile(input, bytes);
    }
    // The damaged input as it stands, compared after an in-place run.
    const QByteArray original = Contents(input);

    ListedControls controls;
    controls.bass = 5;
    controls.saveToFolder = !inPlace;
    controls.folder = environment.Path(QStringLiteral("out/"));
    controls.files = {input};
    QCOMPARE(RunBatch(controls),
             QStringList{QString(message).replace(QStringLiteral("IN:"), ListedFile(input, {}).chopped(1))});
    // In place, an input whose result could not be checked must stay as it was.
    if (inPlace)
        QCOMPARE(Contents(input), original);
}

QTEST_GUILESS_MAIN(BatchFailuresTest)
#include "tst_batch_failures.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioProbe.h"
#include "BatchFixture.h"
#include "RunningProcesses.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "platform/FolderWalk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
const QString Done = QStringLiteral("Done.");
// The opening of the closing message when the only file in a batch fails; the reason for that file
// follows it.
const QString NotConverted = QStringLiteral("0 of 1 file was converted.\n\n") + NotConvertedHeading;

void MakeSong(const QString& path, double seconds, int frequency = 440, int sampleRate = 44100)
{
    // 128 is the kilobit rate of the made MP3.
    MakeMp3(path, {QString::number(seconds), QStringLiteral("sine"), QString::number(frequency)}, 128, sampleRate);
}

// The length of the audio as sox decodes it, in seconds; -1 when it cannot be decoded.
double DecodedSeconds(const QString& path)
{
    // With --no-glob, sox reads the path literally even when it holds wildcard characters. The
    // "-n" output discards the audio, and "stat" reports on standard error. If sox cannot run or
    // decode, no Length line appears and the result is -1.
    QProcess sox;
    sox.start(QStringLiteral("sox"), {QStringLiteral("--no-glob"), path, QStringLiteral("-n"), QStringLiteral("stat")});
    sox.waitForFinished(-1);
    static const QRegularExpression length(QStringLiteral("Length \\(seconds\\):\\s*([0-9.]+)"));
    const QRegularExpressionMatch match = length.match(QString::fromLocal8Bit(sox.readAllStandardError()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// The names in `folder` of the files a batch writes while it works.
QStringList WorkingFilesIn(const QString& folder)
{
    // Hidden is required because the working names start with a dot.
    return QDir(folder).entryList({QStringLiteral(".brevanto-work-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// A limit on the size of every file this process and its children write, for the object's
// lifetime; a write past it fails as on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of killing the
    // test process. The hard maximum is kept as it was, so the soft limit can later be raised
    // back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit before the handler, so that no write made meanwhile can raise a signal
    // that nothing ignores.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // Copies are forbidden so that the old limit and handler are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Gives the MP3 a front cover of `bytes` random bytes.
void AddCover(const QString& path, int bytes)
{
    QByteArray picture(bytes, Qt::Uninitialized);
    // The fixed seed gives the same cover bytes on every run.
    QRandomGenerator generator(7);
    for (char& byte : picture)
        byte = char(generator.generate());
    // The false argument skips reading the audio properties; only the tag is changed.
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    auto* cover = new TagLib::ID3v2::AttachedPictureFrame;
    cover->setMimeType("image/jpeg");
    cover->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    cover->setPicture(TagLib::ByteVector(picture.constData(), unsigned(picture.size())));
    // TagLib's tag takes ownership of the frame it is given, so the frame is not deleted here.
    file.ID3v2Tag(true)->addFrame(cover);
    // Saves only the ID3v2 tag.
    QVERIFY(file.save(TagLib::MPEG::File::ID3v2));
}

// Runs the batch in a process of its own.
QProcess* StartHeadlessBatch(QObject* parent, const QStringList& arguments)
{
    // The parent deletes the process with the test object. Standard error is forwarded to the
    // test's own, while standard output stays readable for the checks on "Done.\n".
    auto* process = new QProcess(parent);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(HEADLESS_BATCH), arguments);
    return process;
}

}  // namespace

class BatchSafetyTest : public QObject {
    Q_OBJECT

private slots:
    void aFullDiskFailsTheFileAndKeepsItsInput_data();
    void aFullDiskFailsTheFileAndKeepsItsInput();
    void wildcardCharactersInNamesAreData_data();
    void wildcardCharactersInNamesAreData();
    void anExtensionInOtherLetterCaseIsTheInput_data();
    void anExtensionInOtherLetterCaseIsTheInput();
    void aReplacedInputKeepsItsPermissions_data();
    void aReplacedInputKeepsItsPermissions();
    void aLongNameConverts_data();
    void aLongNameConverts();
    void aPartlyDecodedInputNeverReplacesItsInput_data();
    void aPartlyDecodedInputNeverReplacesItsInput();
    void twoProgramsAtOnceKeepTheirWorkingFilesApart();
    void aKilledBatchLosesNothingAndTheNextClearsUp();
};

void BatchSafetyTest::aFullDiskFailsTheFileAndKeepsItsInput_data()
{
    QTest::addColumn<bool>("onTmpfs");  // else a file-size limit
    // For tmpfs rows this is the disk's size; otherwise it is the file-size limit. The cover row
    // adds a 5 MiB picture to a 6656 KiB disk.
    QTest::addColumn<int>("kilobytes");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("coverBytes");
    QTest::addColumn<QString>("reason");  // "FULL" for the full-disk text, "LIMIT" for the file-size limit's
    QTest::newRow("full disk, in place") << true << 642 << true << 0 << "FULL";
    QTest::newRow("full disk, output folder") << true << 300 << false << 0 << "FULL";
    QTest::newRow("file-size limit, in place") << false << 300 << true << 0 << "LIMIT";
    QTest::newRow("file-size limit, output folder") << false << 300 << false << 0 << "LIMIT";
    QTest::newRow("cover on a nearly full disk, in place") << true << 6656 << true << 5 << "FULL";
}

void BatchSafetyTest::aFullDiskFailsTheFileAndKeepsItsInput()
{
    QFETCH(bool, onTmpfs);
    QFETCH(int, kilobytes);
    QFETCH(bool, inPlace);
    QFETCH(int, coverBytes);
    QFETCH(QString, reason);
    TestEnvironment environment;
    const QString disk = environment.Path(QStringLiteral("disk/"));
    // Rows that use the file-size limit get a 64 MiB disk, so that the limit, not the disk, is
    // what the write runs into.
    const SmallDisk smallDisk(disk, onTmpfs ? kilobytes : 64 * 1024);
    if (onTmpfs && !smallDisk.mounted())
        QSKIP("this process may not mount a tmpfs");
    // In place, the input lives on the small disk. Otherwise it lives outside it, and only the
    // result is written to the small disk.
    const QString input = (inPlace ? disk : environment.Path(QStringLiteral("in/"))) + QStringLiteral("song.mp3");
    MakeSong(environment.Path(QStringLiteral("made.mp3")), 25);
    if (coverBytes)
        AddCover(environment.Path(QStringLiteral("made.mp3")), coverBytes * 1024 * 1024);
    QVERIFY(QFile::copy(environment.Path(QStringLiteral("made.mp3")), input));
    const QByteArray original = Contents(input);

    ListedControls controls;
    controls.bass = 5;
    controls.saveToFolder = !inPlace;
    controls.folder = disk;
    controls.files = {input};
    QStringList messages;
    if (onTmpfs) {
        messages = RunBatch(controls);
    } else {
        // The limit holds only for this block, so the checks that follow read and list files
        // without it.
        const FileSizeLimit limit(rlim_t(kilobytes) * 1024);
        messages = RunBatch(controls);
    }

    QCOMPARE(messages.size(), 1);
    if (reason == QStringLiteral("FULL"))
        QCOMPARE(messages.first(),
                 NotConverted + ListedFile(input, QStringLiteral("no space left on the disk of ") + disk));
    else
        QCOMPARE(messages.first(),
                 NotConverted + ListedFile(input, QStringLiteral("the file-size limit of %1 bytes (ulimit -f) stopped sox")
                                                      .arg(kilobytes * 1024)));
    // A failed file must leave its input byte for byte as it was.
    QCOMPARE(Contents(input), original);
    // Neither a partial result nor a working file may remain on the small disk; in place, only the
    // input itself is left.
    QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList(inPlace ? QStringList{"song.mp3"} : QStringList()));
}

void BatchSafetyTest::wildcardCharactersInNamesAreData_data()
{
    QTest::addColumn<QString>("listed");
    // For example, "[1]" read as a pattern matches "1", and "{a,b}" expands to "a".
    QTest::addColumn<QString>("beside");  // a name the listed one matches as a pattern
    QTest::newRow("brackets") << "Track [1].mp3" << "Track 1.mp3";
    QTest::newRow("question mark") << "Why?.mp3" << "Why!.mp3";
    QTest::newRow("star") << "All*.mp3" << "All of it.mp3";
    QTest::newRow("braces") << "{a,b}.mp3" << "a.mp3";
    QTest::newRow("tilde") << "~.mp3" << "home.mp3";
}

void BatchSafetyTest::wildcardCharactersInNamesAreData()
{
    QFETCH(QString, listed);
    QFETCH(QString, beside);
    TestEnvironment environment;
    const QString folder = environment.Path(QStringLiteral("music/"));
    // Different lengths and tones tell the two files apart: only the listed one is 4 s long.
    MakeSong(folder + listed, 4, 440);
    MakeSong(folder + beside, 2, 880);
    const QByteArray besideBefore = Contents(folder + beside);
    const QByteArray listedBefore = Contents(folder + listed);

    ListedControls controls;
    controls.bass = 5;
    controls.saveToFolder = false;
    controls.files = {folder + listed};
    QCOMPARE(RunBatch(controls), QStringList{Done});

    QCOMPARE(Contents(folder + beside), besideBefore);
    QVERIFY(Contents(folder + listed) != listedBefore);
    const double seconds = DecodedSeconds(folder + listed);
    // A length near 4 s proves that the result holds the listed file's own audio, not the 2 s
    // neighbour's.
    QVERIFY2(seconds > 3.9 && seconds < 4.3, qPrintable(QString::number(seconds)));
}

void BatchSafetyTest::anExtensionInOtherLetterCaseIsTheInput_data()
{
    QTest::addColumn<bool>("intoItsOwnFolder");  // "Save results to this folder:" naming the input's folder
    QTest::newRow("beside the original") << false;
    QTest::newRow("into the input's own folder") << true;
}

void BatchSafetyTest::anExtensionInOtherLetterCaseIsTheInput()
{
    QFETCH(bool, intoItsOwnFolder);
    TestEnvironment environment;
    const QString folder = environment.Path(QStringLiteral("music/"));
    // Two names that differ only in letter case; the 3 s one is the input.
    MakeSong(folder + QStringLiteral("Upper.MP3"), 3, 440);
    MakeSong(folder + QStringLiteral("Upper.mp3"), 2, 880);
    const QByteArray usersOther = Contents(folder + QStringLiteral("Upper.mp3"));
    const QByteArray input = Contents(folder + QStringLiteral("Upper.MP3"));

    ListedControls controls;
    controls.bass = 5;
    controls.saveToFolder = intoItsOwnFolder;
    controls.folder = folder;
    controls.files = {folder + QStringLiteral("Upper.MP3")};
    QCOMPARE(RunBatch(controls), QStringList{Done});

    // The lower-case neighbour must stay untouched in both modes, including when results are saved
    // into the input's own folder.
    QCOMPARE(Contents(folder + QStringLiteral("Upper.mp3")), usersOther);
    QVERIFY(Contents(folder + QStringLiteral("Upper.MP3")) != input);
    const double seconds = DecodedSeconds(folder + QStringLiteral("Upper.MP3"));
    QVERIFY2(seconds > 2.9 && seconds < 3.3, qPrintable(QString::number(seconds)));
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    // Exactly the two names remain: no third result file and no working file.
    QCOMPARE(files, (QStringList{"Upper.MP3", "Upper.mp3"}));
}

void BatchSafetyTest::aReplacedInputKeepsItsPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0600") << 0600;
    // A read-only input must still be replaced and must keep its read-only mode.
    QTest::newRow("0444") << 0444;
    QTest::newRow("0640") << 0640;
}

void BatchSafetyTest::aReplacedInputKeepsItsPermissions()
{
    QFETCH(int, mode);
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("music/song.mp3"));
    MakeSong(input, 1);
    QCOMPARE(chmod(QFile::encodeName(input).constData(), mode_t(mode)), 0);
    const QByteArray original = Contents(input);

    ListedControls controls;
    controls.treble = -4;
    controls.saveToFolder = false;
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{Done});

    QVERIFY(Contents(input) != original);
    struct stat status {};
    QCOMPARE(stat(QFile::encodeName(input).constData(), &status), 0);
    // The mask also compares the setuid, setgid and sticky bits.
    QCOMPARE(int(status.st_mode & 07777), mode);
    QCOMPARE(status.st_uid, getuid());
}

void BatchSafetyTest::aLongNameConverts_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("in place") << true;
    QTest::newRow("output folder") << false;
}

void BatchSafetyTest::aLongNameConverts()
{
    QFETCH(bool, inPlace);
    TestEnvironment environment;
    // 250 bytes before ".mp3": four short of the longest name the file system takes.
    const QString name = QString(248, u'n') + QStringLiteral("é.mp3");
    QCOMPARE(QFile::encodeName(name).size(), 254);
    const QString input = environment.Path(QStringLiteral("in/")) + name;
    MakeSong(input, 1);
    const QByteArray original = Contents(input);

    ListedControls controls;
    controls.bass = 25;
    controls.saveToFolder = !inPlace;
    controls.folder = environment.Path(QStringLiteral("out/"));
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{Done});

    // In the output folder, the result keeps the full 254-byte name.
    const QString result = inPlace ? input : controls.folder + name;
    QVERIFY(QFileInfo::exists(result));
    QVERIFY(Contents(result) != original);
}

void BatchSafetyTest::aPartlyDecodedInputNeverReplacesItsInput_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("in place") << true;
    QTest::newRow("output folder") << false;
}

void BatchSafetyTest::aPartlyDecodedInputNeverReplacesItsInput()
{
    QFETCH(bool, inPlace);
    TestEnvironment environment;
    // Frames of half the sample rate after the first 8 s: one result cannot hold both parts.
    MakeSong(environment.Path(QStringLiteral("first.mp3")), 8, 440);
    MakeSong(environment.Path(QStringLiteral("second.mp3")), 2, 880, 22050);
    const QString input = environment.Path(QStringLiteral("in/damaged.mp3"));
    // Joining the two files gives one MP3 whose sample rate drops from 44100 Hz to 22050 Hz after
    // 8 s.
    WriteFile(input, Contents(environment.Path(QStringLiteral("first.mp3")))
                         + Contents(environment.Path(QStringLiteral("second.mp3"))));
    const QByteArray original = Contents(input);

    ListedControls controls;
    controls.bass = 5;
    controls.saveToFolder = !inPlace;
    controls.folder = environment.Path(QStringLiteral("out/"));
    controls.files = {input};
    // The reason names both rates and the 8 s length of the first part.
    const QString reason = QStringLiteral("its sample rate changes from 44100 Hz to 22050 Hz after 8.0 s");
    QCOMPARE(RunBatch(controls), QStringList{NotConverted + ListedFile(input, reason)});
    QCOMPARE(Contents(input), original);
    // Neither folder may hold a partial result or a working file; only the damaged input remains.
    QCOMPARE(QDir(environment.Path(QStringLiteral("in/"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{"damaged.mp3"});
    QCOMPARE(QDir(controls.folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void BatchSafetyTest::twoProgramsAtOnceKeepTheirWorkingFilesApart()
{
    TestEnvironment environment;
    // Each program converts inputs of its own bit rate, 64 or 192 kbps, and keeps the input's
    // rate. If the two programs shared working files, a result could carry the other program's
    // rate.
    const QStringList rates{QStringLiteral("64"), QStringLiteral("192")};
    QList<QStringList> inputs(2);
    for (int program = 0; program < 2; ++program)
        for (int file = 0; file < 5; ++file) {
            const QString path = environment.Path(QStringLiteral("in%1/song%2.mp3").arg(program).arg(file));
            MakeMp3(path, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")}, rates[program].toInt());
            inputs[program].append(path);
        }
    QList<QProcess*> programs;
    for (int program = 0; program < 2; ++program)
        programs.append(StartHeadlessBatch(this, QStringList{QStringLiteral("3"), QStringLiteral("0"),
                                                             QStringLiteral("Same bit rate as input file"),
                                                             environment.Path(QStringLiteral("out%1/").arg(program))}
                                                     + inputs[program]));
    for (QProcess* program : programs) {
        QVERIFY(program->waitForFinished(120000));
        // Each program must print exactly "Done.\n" on its standard output.
        QCOMPARE(program->readAllStandardOutput(), QByteArray("Done.\n"));
    }
    for (int program = 0; program < 2; ++program)
        for (int file = 0; file < 5; ++file)
            QCOMPARE(Mp3KilobitRate(environment.Path(QStringLiteral("out%1/song%2.mp3").arg(program).arg(file))),
                     rates[program].toInt());
}

void BatchSafetyTest::aKilledBatchLosesNothingAndTheNextClearsUp()
{
    TestEnvironment environment;
    const QString originals = environment.Path(QStringLiteral("originals/"));
    const QString reference = environment.Path(QStringLiteral("reference/"));
    const QString music = environment.Path(QStringLiteral("music/"));
    const QStringList names{"a.mp3", "b.mp3", "c.mp3", "d.mp3"};
    for (const QString& name : names) {
        MakeSong(originals + name, 4, 300 + 100 * int(names.indexOf(name)));
        // The reference copies are converted in full once, giving the expected result for each
        // file and the time a whole batch takes.
        QVERIFY(QFile::copy(originals + name, reference + name));
    }
    const auto batchOver = [&](const QString& folder) {
        QStringList arguments{QStringLiteral("25"), QStringLiteral("-5"), QStringLiteral("128 kbps"),
                              QStringLiteral("--beside")};
        for (const QString& name : names)
            arguments.append(folder + name);
        return arguments;
    };
    QElapsedTimer clock;
    clock.start();
    QProcess* complete = StartHeadlessBatch(this, batchOver(reference));
    QVERIFY(complete->waitForFinished(120000));
    QCOMPARE(complete->readAllStandardOutput(), QByteArray("Done.\n"));
    const qint64 batchTime = clock.elapsed();

    // BREVANTO_KILL_RUNS sets the number of kills; when it is unset or not above 0, there are 6.
    const int kills = qEnvironmentVariableIntValue("BREVANTO_KILL_RUNS") > 0 ? qEnvironmentVariableIntValue("BREVANTO_KILL_RUNS")
                                                                             : 6;
    qsizetype leftBehind = 0;
    for (int kill = 0; kill < kills; ++kill) {
        for (const QString& name : names) {
            // Every run starts from the untouched originals.
            QFile::remove(music + name);
            QVERIFY(QFile::copy(originals + name, music + name));
        }
        QProcess* batch = StartHeadlessBatch(this, batchOver(music));
        QVERIFY(batch->waitForStarted());
        // Kill k comes at (k + 0.5) / kills of a whole batch's time. With 6 kills that is 1/12,
        // 3/12, and so on up to 11/12, which spreads the kills across the batch.
        QTest::qWait(int(batchTime * (kill + 0.5) / kills));
        batch->kill();
        batch->waitForFinished();
        for (const QString& name : names) {
            const QByteArray now = Contents(music + name);
            // At any kill, each file must be either the whole original or the whole result, never
            // a partial write.
            QVERIFY2(now == Contents(originals + name) || now == Contents(reference + name),
                     qPrintable(QStringLiteral("kill %1: %2 is neither the original nor the result").arg(kill).arg(name)));
        }
        // Waits up to 5 s until no process still names the folder, so that child processes of the
        // killed batch cannot write after the checks.
        QTRY_COMPARE_WITH_TIMEOUT(ProcessesMentioning(music), QStringList(), 5000);
        // Leftover working files are counted and reported, not failed on; the next batch must
        // clear them.
        leftBehind += WorkingFilesIn(music).size();
        QStringList listed;
        for (const QString& name : names)
            listed.append(music + name);
        // Listing the folder's songs must yield only the four names, whatever working files were
        // left.
        QCOMPARE(FilesOfFolders({music}, QStringLiteral("*.*")), listed);
    }

    qInfo("%d kills left %lld working files behind", kills, leftBehind);
    // This batch starts over the state the last kill left behind.
    QProcess* next = StartHeadlessBatch(this, batchOver(music));
    QVERIFY(next->waitForFinished(120000));
    // The files that the last killed batch had finished are named, not converted a second time.
    const QByteArray closing = next->readAllStandardOutput();
    QVERIFY2(closing == "Done.\n" || closing.contains("\n\nThese files were not converted again:\n"), closing.constData());
    // The next batch removes every working file the killed batches left, leaving only the four
    // songs.
    QCOMPARE(WorkingFilesIn(music), QStringList());
    QCOMPARE(QDir(music).entryList(QDir::Files | QDir::Hidden), names);
}

QTEST_GUILESS_MAIN(BatchSafetyTest)
#include "tst_batch_safety.moc"

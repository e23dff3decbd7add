// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "CliProcess.h"
#include "FuseDisk.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "batch/BatchHistory.h"
#include "batch/ResultPromotion.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {
const QStringList Settings{"--bass", "6", "--treble", "-3", "--bitrate", "128"};
// Names a file manager must find again through the description: a blank, a percent sign and
// a letter beyond ASCII are written percent-encoded.
const QStringList Names{"a.mp3", "b c.mp3", "d%.mp3", "é.mp3", "f.mp3"};

// The disk a test's songs are on: the home disk, a tmpfs or an exFAT stick, each with the
// Trash the desktop looks in for its files.
class MusicDisk {
public:
    MusicDisk(const TestEnvironment& environment, const QString& kind) : environment_(environment)
    {
        if (kind == QStringLiteral("home")) {
            top_ = environment.Path(QStringLiteral("home/music-disk"));
            QDir().mkpath(top_);
            trash_ = environment.HomeTrash();
            mounted_ = true;
        } else if (kind == QStringLiteral("tmpfs")) {
            top_ = environment.Path(QStringLiteral("tmpfs"));
            small_ = std::make_unique<SmallDisk>(top_, 32768);
            mounted_ = small_->mounted();
            reason_ = QStringLiteral("no tmpfs can be mounted here");
        } else {
            top_ = environment.Path(QStringLiteral("stick"));
            fuse_ = std::make_unique<FuseDisk>(FuseDisk::Kind::ExFat, top_, 64);
            mounted_ = fuse_->mounted();
            reason_ = fuse_->Reason();
        }
        if (kind != QStringLiteral("home"))
            trash_ = top_ + QStringLiteral("/.Trash-") + QString::number(getuid());
        absolute_ = kind == QStringLiteral("home");
    }

    bool Mounted() const { return mounted_; }
    const QString& Reason() const { return reason_; }
    QString Music() const { return top_ + QStringLiteral("/music/"); }
    const QString& Trash() const { return trash_; }
    // What the description in the Trash must name for `path`: the path itself in the home
    // Trash, its path below the disk's top in the disk's own.
    QString NamedPath(const QString& path) const { return absolute_ ? path : path.mid(top_.size() + 1); }

private:
    const TestEnvironment& environment_;
    QString top_;
    QString trash_;
    bool absolute_ = false;
    bool mounted_ = false;
    QString reason_;
    std::unique_ptr<SmallDisk> small_;
    std::unique_ptr<FuseDisk> fuse_;
};

void AddDiskRows()
{
    QTest::addColumn<QString>("disk");
    QTest::newRow("home disk") << "home";
    QTest::newRow("tmpfs") << "tmpfs";
    QTest::newRow("exFAT stick") << "exfat";
}

// Five songs of their own on `disk`; their bytes by path.
QMap<QString, QByteArray> MakeSongs(const MusicDisk& disk)
{
    QDir().mkpath(disk.Music());
    QMap<QString, QByteArray> songs;
    for (int n = 0; n < Names.size(); ++n) {
        const QString path = disk.Music() + Names.at(n);
        MakeMp3(path, {QStringLiteral("1"), QStringLiteral("sine"), QString::number(300 + 100 * n)});
        songs.insert(path, Contents(path));
    }
    return songs;
}

// The files in the Trash at `trash`, by their bytes.
QMultiMap<QByteArray, QString> TrashedFiles(const QString& trash)
{
    QMultiMap<QByteArray, QString> files;
    const QDir folder(trash + QStringLiteral("/files"));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        files.insert(Contents(folder.filePath(name)), name);
    return files;
}

// Puts the songs back as they were, with an empty Trash and no record of earlier batches.
void StartAfresh(const TestEnvironment& environment, const MusicDisk& disk, const QMap<QString, QByteArray>& songs)
{
    QDir(disk.Trash()).removeRecursively();
    QDir(environment.HomeTrash()).removeRecursively();
    QDir state(environment.JournalFolder());
    for (const QString& name : state.entryList({QStringLiteral("batch-*"), QStringLiteral("journal-*")}, QDir::Files))
        state.remove(name);
    for (auto song = songs.cbegin(); song != songs.cend(); ++song)
        WriteFile(song.key(), song.value());
}

// Starts brevanto-cli with `arguments`, kills it after `ms` and waits for its end.
void KillAfter(const QStringList& arguments, const QString& folder, int ms)
{
    QProcess cli;
    cli.setStandardOutputFile(QProcess::nullDevice());
    cli.setStandardErrorFile(QProcess::nullDevice());
    cli.setWorkingDirectory(folder);
    cli.start(CliProgram(), arguments);
    QVERIFY(cli.waitForStarted());
    QTest::qWait(ms);
    if (cli.state() != QProcess::NotRunning)
        ::kill(pid_t(cli.processId()), SIGKILL);
    cli.waitForFinished();
}
}  // namespace

class KeptOriginalsTest : public QObject {
    Q_OBJECT

private slots:
    void originalsGoToTheirDisksTrashAndUndoBringsThemBack_data();
    void originalsGoToTheirDisksTrashAndUndoBringsThemBack();
    void theOriginalIsRecordedAndKeptBeforeTheResultTakesItsName_data();
    void theOriginalIsRecordedAndKeptBeforeTheResultTakesItsName();
    void aKillAtAnyMomentLeavesTheOriginalOrTheResult_data();
    void aKillAtAnyMomentLeavesTheOriginalOrTheResult();
    void aDiskThatCannotKeepTheOriginalsStopsTheBatch();
    void noTrashReplacesForGoodAndUndoNamesItsBatch();
};

void KeptOriginalsTest::originalsGoToTheirDisksTrashAndUndoBringsThemBack_data()
{
    AddDiskRows();
}

void KeptOriginalsTest::originalsGoToTheirDisksTrashAndUndoBringsThemBack()
{
    QFETCH(QString, disk);
    TestEnvironment environment;
    const MusicDisk music(environment, disk);
    if (!music.Mounted())
        QSKIP(qPrintable(music.Reason()));
    const QMap<QString, QByteArray> songs = MakeSongs(music);

    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    const CliResult batch = RunCli(Settings + QStringList{"--in-place", music.Music()}, environment.Root());
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(batch.exitCode, 0);

    // Each original stands in its own disk's Trash, described so that a file manager puts it back.
    const QMultiMap<QByteArray, QString> trashed = TrashedFiles(music.Trash());
    QCOMPARE(trashed.size(), songs.size());
    QMap<QString, QByteArray> results;
    for (auto song = songs.cbegin(); song != songs.cend(); ++song) {
        results.insert(song.key(), Contents(song.key()));
        QVERIFY2(results.value(song.key()) != song.value(), qPrintable(song.key()));
        QVERIFY2(trashed.contains(song.value()), qPrintable(song.key()));
        const QString name = trashed.value(song.value());
        const QList<QByteArray> info =
            Contents(music.Trash() + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo")).split('\n');
        QCOMPARE(info.value(0), QByteArray("[Trash Info]"));
        QVERIFY(info.value(1).startsWith("Path="));
        QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(info.value(1).mid(5))), music.NamedPath(song.key()));
        QVERIFY2(!info.value(1).contains(' ') && !info.value(1).contains("é"), info.value(1).constData());
        QVERIFY(info.value(2).startsWith("DeletionDate="));
        const QDateTime deleted =
            QDateTime::fromString(QString::fromLatin1(info.value(2).mid(13)), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        QVERIFY2(deleted >= before && deleted <= after, info.value(2).constData());
    }
    if (disk != QStringLiteral("home"))
        QCOMPARE(TrashedFiles(environment.HomeTrash()).size(), 0);

    // One song is changed after the batch: it stays as it is, and is told.
    const QString changed = music.Music() + QStringLiteral("f.mp3");
    const QByteArray edit = Contents(changed) + QByteArray("TAG edited");
    WriteFile(changed, edit);
    const CliResult undo = RunCli({"--undo"}, environment.Root());
    QCOMPARE(undo.exitCode, 1);
    QCOMPARE(undo.err, QStringLiteral("Left as it is: %1 (it changed since the batch replaced it; it was left as it is)\n")
                           .arg(changed));
    QVERIFY2(undo.out.startsWith(QStringLiteral("Undone: 4 of 5 files of batch ")), qPrintable(undo.out));
    for (auto song = songs.cbegin(); song != songs.cend(); ++song)
        QCOMPARE(Contents(song.key()), song.key() == changed ? edit : song.value());
    // The undone results went to the Trash in their turn, and the untouched original stays there.
    const QMultiMap<QByteArray, QString> afterUndo = TrashedFiles(music.Trash());
    QCOMPARE(afterUndo.size(), songs.size());
    for (auto result = results.cbegin(); result != results.cend(); ++result)
        QCOMPARE(afterUndo.contains(result.value()), result.key() != changed);
    QVERIFY(afterUndo.contains(songs.value(changed)));

    // The undo is a batch of its own: taking it back puts the four results in place again.
    const CliResult redo = RunCli({"--undo"}, environment.Root());
    QCOMPARE(redo.exitCode, 0);
    for (auto song = songs.cbegin(); song != songs.cend(); ++song)
        QCOMPARE(Contents(song.key()), song.key() == changed ? edit : results.value(song.key()));
}

void KeptOriginalsTest::theOriginalIsRecordedAndKeptBeforeTheResultTakesItsName_data()
{
    AddDiskRows();
}

void KeptOriginalsTest::theOriginalIsRecordedAndKeptBeforeTheResultTakesItsName()
{
    QFETCH(QString, disk);
    TestEnvironment environment;
    const MusicDisk music(environment, disk);
    if (!music.Mounted())
        QSKIP(qPrintable(music.Reason()));
    const QMap<QString, QByteArray> songs = MakeSongs(music);

    // At the last moment before each result replaces its original, the record names the place
    // in the Trash, which holds the original's bytes and its description.
    QStringList seen;
    SetReplaceMomentForTests([&](const QString& path) {
        const QList<KeptBatch> batches = BatchHistory(environment.JournalFolder()).Batches();
        if (batches.isEmpty())
            return;
        for (const KeptFile& kept : batches.first().files)
            if (kept.path == path && Contents(kept.trashed.filePath) == songs.value(path)
                && QFile::exists(kept.trashed.infoPath) && Contents(path) == songs.value(path))
                seen.append(path);
    });
    ListedControls controls;
    controls.bass = 6;
    controls.saveToFolder = false;
    controls.files = songs.keys();
    ConversionRequest request = controls.Request(2);
    request.keepOriginals = true;
    ScriptedDialogs dialogs;
    BatchJob job(request);
    const BatchResult result = RunToEnd(job, dialogs);
    SetReplaceMomentForTests({});
    QCOMPARE(dialogs.MessageTexts(), QStringList{QStringLiteral("Done.")});
    QVERIFY(!result.keptBatchId.isEmpty());
    seen.sort();
    QCOMPARE(seen, songs.keys());
}

void KeptOriginalsTest::aKillAtAnyMomentLeavesTheOriginalOrTheResult_data()
{
    AddDiskRows();
}

void KeptOriginalsTest::aKillAtAnyMomentLeavesTheOriginalOrTheResult()
{
    QFETCH(QString, disk);
    TestEnvironment environment;
    const MusicDisk music(environment, disk);
    if (!music.Mounted())
        QSKIP(qPrintable(music.Reason()));
    const QMap<QString, QByteArray> songs = MakeSongs(music);
    const QStringList batchArguments = Settings + QStringList{"--in-place", "--jobs", "2", music.Music()};

    // How long an uninterrupted batch and undo take, so that the kills fall all over them.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(RunCli(batchArguments, environment.Root()).exitCode, 0);
    const qint64 batchMs = clock.restart();
    QMap<QString, QByteArray> results;
    for (auto song = songs.cbegin(); song != songs.cend(); ++song)
        results.insert(song.key(), Contents(song.key()));
    QCOMPARE(RunCli({"--undo"}, environment.Root()).exitCode, 0);
    const qint64 undoMs = clock.elapsed();

    // Every path holds its original or its result, and whichever is not there is in the Trash.
    const auto check = [&](const QString& moment) {
        const QMultiMap<QByteArray, QString> trashed = TrashedFiles(music.Trash());
        for (auto song = songs.cbegin(); song != songs.cend(); ++song) {
            const QByteArray now = Contents(song.key());
            const QString where = moment + QStringLiteral(": ") + song.key();
            QVERIFY2(now == song.value() || now == results.value(song.key()), qPrintable(where));
            if (now == results.value(song.key()))
                QVERIFY2(trashed.contains(song.value()), qPrintable(where));
        }
    };
    const auto allOriginals = [&] {
        for (auto song = songs.cbegin(); song != songs.cend(); ++song)
            if (Contents(song.key()) != song.value())
                return false;
        return true;
    };

    constexpr int BatchMoments = 12;
    int batchesKilledMidway = 0;
    for (int moment = 0; moment < BatchMoments; ++moment) {
        StartAfresh(environment, music, songs);
        KillAfter(batchArguments, environment.Root(), int(batchMs * (moment + 0.5) / BatchMoments));
        check(QStringLiteral("batch killed at %1/%2").arg(moment).arg(BatchMoments));
        int replaced = 0;
        for (auto song = songs.cbegin(); song != songs.cend(); ++song)
            replaced += Contents(song.key()) == results.value(song.key());
        batchesKilledMidway += replaced > 0 && replaced < songs.size();
        // Undo still takes back what the killed batch did, byte for byte.
        const CliResult undo = RunCli({"--undo"}, environment.Root());
        QVERIFY2(undo.exitCode == 0 || (undo.exitCode == 2 && allOriginals()), qPrintable(undo.err));
        QVERIFY2(allOriginals(), qPrintable(QStringLiteral("undo after batch killed at %1").arg(moment)));
    }
    constexpr int UndoMoments = 10;
    int undosKilledMidway = 0;
    for (int moment = 0; moment < UndoMoments; ++moment) {
        StartAfresh(environment, music, songs);
        const CliResult batch = RunCli(batchArguments, environment.Root());
        QVERIFY2(batch.exitCode == 0, qPrintable(batch.err));
        const QString batchId = RunCli({"--list-batches"}, environment.Root()).out.section(u' ', 0, 0);
        KillAfter({"--undo"}, environment.Root(), int(undoMs * (moment + 0.5) / UndoMoments));
        check(QStringLiteral("undo killed at %1/%2").arg(moment).arg(UndoMoments));
        const QMultiMap<QByteArray, QString> trashed = TrashedFiles(music.Trash());
        int restored = 0;
        for (auto song = songs.cbegin(); song != songs.cend(); ++song) {
            // A restored original's result is kept in the Trash in its turn.
            if (Contents(song.key()) == song.value()) {
                ++restored;
                QVERIFY(trashed.contains(results.value(song.key())));
            }
        }
        undosKilledMidway += restored > 0 && restored < songs.size();
        // Undo of the batch run again finishes the work.
        const CliResult again = RunCli({"--undo", batchId}, environment.Root());
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY2(allOriginals(), qPrintable(QStringLiteral("undo again after undo killed at %1").arg(moment)));
    }
    qInfo("%d kills in batches, %d of them with some files replaced; %d in undos, %d with some files restored",
          BatchMoments, batchesKilledMidway, UndoMoments, undosKilledMidway);
    // The kills must have met a batch or an undo half done, or the test showed nothing.
    QVERIFY(batchesKilledMidway + undosKilledMidway > 0);
}

void KeptOriginalsTest::aDiskThatCannotKeepTheOriginalsStopsTheBatch()
{
    TestEnvironment environment;
    const QString top = environment.Path(QStringLiteral("small"));
    const SmallDisk disk(top, 1024);
    if (!disk.mounted())
        QSKIP("no tmpfs can be mounted here");
    QStringList paths;
    for (int n = 0; n < 4; ++n) {
        paths.append(top + QStringLiteral("/song%1.mp3").arg(n));
        MakeMp3(paths.last(), {QStringLiteral("8"), QStringLiteral("sine"), QString::number(300 + 100 * n)});
    }
    // Room for the results one at a time, as they replace their originals, not beside them.
    WriteFile(top + QStringLiteral("/filler"),
              QByteArray(QStorageInfo(top).bytesAvailable() - Contents(paths.at(0)).size() - 64 * 1024, 'x'));
    QMap<QString, QByteArray> before;
    for (const QString& path : paths)
        before.insert(path, Contents(path));

    const CliResult refused = RunCli(Settings + QStringList{"--in-place", "--jobs", "1", top}, environment.Root());
    QCOMPARE(refused.exitCode, 2);
    static const QRegularExpression shortOfRoom(QRegularExpression::anchoredPattern(
        QStringLiteral("brevanto-cli: the disk that holds %1 is ([0-9.]+) MB short of room for the results beside "
                       "the originals kept in the Trash \\(([0-9.]+) MB needed, ([0-9.]+) MB free\\); no file was "
                       "changed \\(--no-trash replaces the originals without keeping them\\)\n")
            .arg(QRegularExpression::escape(top + u'/'))));
    const QRegularExpressionMatch match = shortOfRoom.match(refused.err);
    QVERIFY2(match.hasMatch(), qPrintable(refused.err));
    QVERIFY(qAbs(match.captured(1).toDouble() - (match.captured(2).toDouble() - match.captured(3).toDouble())) < 0.15);
    for (const QString& path : paths)
        QCOMPARE(Contents(path), before.value(path));

    // A Trash that cannot be made on the disk is told in the same way.
    QFile::remove(top + QStringLiteral("/filler"));
    const QString trash = top + QStringLiteral("/.Trash-") + QString::number(getuid());
    QDir(trash).removeRecursively();
    WriteFile(trash, "not a folder");
    const CliResult noTrash = RunCli(Settings + QStringList{"--in-place", top}, environment.Root());
    QCOMPARE(noTrash.exitCode, 2);
    QCOMPARE(noTrash.err, QStringLiteral("brevanto-cli: the disk that holds %1 has no Trash folder that can be used "
                                         "(%2 is not a folder); no file was changed (--no-trash replaces the "
                                         "originals without keeping them)\n")
                              .arg(top + u'/', trash));
    for (const QString& path : paths)
        QCOMPARE(Contents(path), before.value(path));

    // The user may choose to replace them for good.
    QCOMPARE(RunCli(Settings + QStringList{"--in-place", "--no-trash", top}, environment.Root()).exitCode, 0);
    for (const QString& path : paths)
        QVERIFY(Contents(path) != before.value(path));
}

void KeptOriginalsTest::noTrashReplacesForGoodAndUndoNamesItsBatch()
{
    TestEnvironment environment;
    const QStringList songs = Tones(environment, {"a.mp3", "b.mp3"});
    const QByteArray a = Contents(songs.at(0));
    const QByteArray b = Contents(songs.at(1));
    QCOMPARE(RunCli(Settings + QStringList{"--in-place", songs.at(0)}, environment.Root()).exitCode, 0);
    const QByteArray aResult = Contents(songs.at(0));
    QCOMPARE(RunCli(Settings + QStringList{"--in-place", "--no-trash", songs.at(1)}, environment.Root()).exitCode, 0);
    QCOMPARE(TrashedFiles(environment.HomeTrash()).size(), 1);

    // Only the batch that kept its original is listed, with its date, settings and count.
    const CliResult listed = RunCli({"--list-batches"}, environment.Root());
    QCOMPARE(listed.exitCode, 0);
    static const QRegularExpression line(QRegularExpression::anchoredPattern(
        QStringLiteral("(\\d{8}-\\d{6}-[0-9a-f]{4})  \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  bass \\+6 dB, treble -3 dB, "
                       "128 kbps  1 file\n")));
    const QRegularExpressionMatch match = line.match(listed.out);
    QVERIFY2(match.hasMatch(), qPrintable(listed.out));

    // A line that was not sealed here is told and not believed: it would send another file's
    // Trash entry over the song replaced for good.
    const QString record = environment.JournalFolder() + QStringLiteral("/batch-") + match.captured(1)
                           + QStringLiteral(".jsonl");
    QFile forged(record);
    QVERIFY(forged.open(QIODevice::Append));
    forged.write(QStringLiteral("{\"path\":\"%1\",\"original\":\"%2\",\"result\":\"%2\",\"trashFile\":\"%3\","
                                "\"trashInfo\":\"%3\",\"seal\":\"00\"}\n")
                     .arg(songs.at(1), QString(64, u'0'), songs.at(0))
                     .toUtf8());
    forged.close();
    const QString told =
        QStringLiteral("brevanto-cli: line 4 of %1 is damaged or was not written by Brevanto; it was ignored\n").arg(record);
    QCOMPARE(RunCli({"--list-batches"}, environment.Root()).err, told);

    // Undo by its id; the file replaced for good is not touched.
    const CliResult undo = RunCli({"--undo", match.captured(1)}, environment.Root());
    QCOMPARE(undo.exitCode, 0);
    QCOMPARE(undo.err, told);
    QCOMPARE(Contents(songs.at(0)), a);
    QVERIFY(Contents(songs.at(1)) != b);
    QVERIFY(TrashedFiles(environment.HomeTrash()).contains(aResult));
    const CliResult unknown = RunCli({"--undo", "20000101-000000-0000"}, environment.Root());
    QCOMPARE(unknown.exitCode, 2);
    QCOMPARE(unknown.err, told + QStringLiteral("brevanto-cli: there is no batch 20000101-000000-0000 to undo\n"));
}

QTEST_GUILESS_MAIN(KeptOriginalsTest)
#include "tst_kept_originals.moc"

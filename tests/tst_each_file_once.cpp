// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "CliProcess.h"
#include "FuseDisk.h"
#include "ResultChecks.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "batch/ResultPromotion.h"
#include "platform/ContentHash.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdio>
#include <unistd.h>

// Lets FuseDisk::Kind be used as a QTest data column.
Q_DECLARE_METATYPE(FuseDisk::Kind)

namespace {
// The same settings go to the command line and to OneConversion, so each expected result is built
// with the same bass and treble as the batch uses.
const QStringList Settings{"--bass", "5", "--treble", "-3"};
}  // namespace

class EachFileOnceTest : public QObject {
    Q_OBJECT

private slots:
    void aResultLandsOnlyWhereItMay_data();
    void aResultLandsOnlyWhereItMay();
    void aFileChangedDuringItsConversionIsLeftAsItIs_data();
    void aFileChangedDuringItsConversionIsLeftAsItIs();
    void aKilledBatchRunAgainConvertsEveryFileOnce();
    void withoutARecordNoOriginalIsReplaced_data();
    void withoutARecordNoOriginalIsReplaced();
    void twoBatchesAtOnceConvertEachFileOnce();
    void aForgedRecordLineIsToldAndNotBelieved();
    void aBatchKilledOnAStickConvertsEveryFileOnceAfterAReplug_data();
    void aBatchKilledOnAStickConvertsEveryFileOnceAfterAReplug();
};

void EachFileOnceTest::aResultLandsOnlyWhereItMay_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("arguments");
    // "PATH SOURCE": PATH holds one conversion of SOURCE as it was made; "PATH": PATH is as it was
    // made; every other file below the folder must be one of these.
    QTest::addColumn<QStringList>("expected");
    // Either the summary lines the command prints, or the text of the refusal when the command
    // refuses to run.
    QTest::addColumn<QString>("summary");  // the summary's lines, "ROOT" for the test's folder

    // The result's plain name, song.mp3, belongs to a different file, so the result of the .wav is
    // written to song1.mp3 and the existing .mp3 is left untouched.
    QTest::newRow("in place, a .wav beside an .mp3 of its name")
        << QStringList{"mp3 m/song.mp3 2 440", "wav m/song.wav 1"} << QStringList{"--in-place", "m/song.wav"}
        << QStringList{"m/song.mp3", "m/song.wav", "m/song1.mp3 m/song.wav"}
        << "Converted: 1 of 1, failed: 0, with problems: 1\n"
           "Problem: ROOT/m/song.wav (ROOT/m/song.mp3 is another file, so the result was saved as ROOT/m/song1.mp3)\n";
    // With every extension allowed, live.mp3 is converted in place, while the .flac cannot take
    // that name and gets live1.mp3.
    QTest::newRow("in place, a folder of every kind of file")
        << QStringList{"mp3 m/live.mp3 2 440", "flac m/live.flac 1"}
        << QStringList{"--in-place", "--extension", "*", "m"}
        << QStringList{"m/live.mp3 m/live.mp3", "m/live.flac", "m/live1.mp3 m/live.flac"}
        << "Converted: 2 of 2, failed: 0, with problems: 1\n"
           "Problem: ROOT/m/live.flac (ROOT/m/live.mp3 is another file, so the result was saved as ROOT/m/live1.mp3)\n";
    // The first input takes the plain name in the output folder; the second gets the next free
    // number.
    QTest::newRow("two songs of one name into one folder")
        << QStringList{"mp3 a/song.mp3 2 440", "mp3 b/song.mp3 1 880", "folder o"}
        << QStringList{"--output", "o", "a", "b"}
        << QStringList{"a/song.mp3", "b/song.mp3", "o/song.mp3 a/song.mp3", "o/song1.mp3 b/song.mp3"}
        << "Converted: 2 of 2, failed: 0, with problems: 1\n"
           "Problem: ROOT/b/song.mp3 (ROOT/o/song.mp3 is another file, so the result was saved as ROOT/o/song1.mp3)\n";
    // The .flac takes the plain name, so the .wav is the one moved to tone1.mp3 and reported as a
    // problem.
    QTest::newRow("a .wav and a .flac of one name into one folder")
        << QStringList{"wav in/tone.wav 1", "flac in/tone.flac 2", "folder o"}
        << QStringList{"--output", "o", "--extension", "*", "in"}
        << QStringList{"in/tone.wav", "in/tone.flac", "o/tone.mp3 in/tone.flac", "o/tone1.mp3 in/tone.wav"}
        << "Converted: 2 of 2, failed: 0, with problems: 1\n"
           "Problem: ROOT/in/tone.wav (ROOT/o/tone.mp3 is another file, so the result was saved as ROOT/o/tone1.mp3)\n";
    // The output folder holds an input under another name of it (a hard link).
    QTest::newRow("an input in the output folder is not replaced by another's result")
        << QStringList{"mp3 a/song.mp3 2 440", "mp3 b/other.mp3 1 880", "hardlink o/song.mp3 b/other.mp3"}
        << QStringList{"--output", "o", "--jobs", "1", "a/song.mp3", "b/other.mp3"}
        << QStringList{"a/song.mp3", "b/other.mp3", "o/other.mp3 b/other.mp3", "o/song.mp3", "o/song1.mp3 a/song.mp3"}
        << "Converted: 2 of 2, failed: 0, with problems: 1\n"
           "Problem: ROOT/a/song.mp3 (ROOT/o/song.mp3 is another file, so the result was saved as ROOT/o/song1.mp3)\n";
    // Replacing an original is --in-place's work alone, whatever name leads to it.
    QTest::newRow("an input in the output folder: refused")
        << QStringList{"mp3 a/song.mp3 2 440", "mp3 o/song.mp3 1 880"}
        << QStringList{"--output", "o", "--jobs", "1", "a/song.mp3", "o/song.mp3"} << QStringList{}
        << "refused: the output folder \"ROOT/o/\" holds the input \"ROOT/o/song.mp3\", which its result would replace";
    // The input itself would be replaced under another of its names, so the command refuses and no
    // file is expected.
    QTest::newRow("another name of an input at its result's name: refused")
        << QStringList{"mp3 b/song.mp3 1 880", "hardlink o/song.mp3 b/song.mp3"}
        << QStringList{"--output", "o", "b/song.mp3"} << QStringList{}
        << "refused: \"ROOT/o/song.mp3\" in the output folder is another name of the input \"ROOT/b/song.mp3\", which its "
           "result would replace";
    // Runs with one job and with two: the same file is named as a folder entry, a path, and a ./
    // path, and it is converted once and skipped twice.
    for (const QString& jobs : {QStringLiteral("1"), QStringLiteral("2")})
        QTest::addRow("one file listed three ways, %s jobs", qPrintable(jobs))
            << QStringList{"mp3 d/t.mp3 2 440"} << QStringList{"--in-place", "--jobs", jobs, "d", "d/t.mp3", "./d/t.mp3"}
            << QStringList{"d/t.mp3 d/t.mp3"}
            << "Converted: 1 of 3, failed: 0, with problems: 0, not converted again: 2\n"
               "Skipped: ROOT/d/t.mp3 (the same file as ROOT/d/t.mp3, which is listed before it)\n"
               "Skipped: ROOT/d/t.mp3 (the same file as ROOT/d/t.mp3, which is listed before it)\n";
    // A symbolic link next to its target in a scanned folder counts as the same file, and the link
    // is left as it is.
    QTest::newRow("a link beside its file in a scanned folder")
        << QStringList{"mp3 d/t.mp3 2 440", "link d/u.mp3 t.mp3"} << QStringList{"--in-place", "d"}
        << QStringList{"d/t.mp3 d/t.mp3", "d/u.mp3"}
        << "Converted: 1 of 2, failed: 0, with problems: 0, not converted again: 1\n"
           "Skipped: ROOT/d/u.mp3 (the same file as ROOT/d/t.mp3, which is listed before it)\n";
    // The result replaces the file the link leads to, and the link itself stays a link.
    QTest::newRow("in place through a link: the file it leads to changes, the link stays")
        << QStringList{"mp3 real/song.mp3 2 440", "link d/song.mp3 ../real/song.mp3"}
        << QStringList{"--in-place", "d/song.mp3"} << QStringList{"real/song.mp3 real/song.mp3", "d/song.mp3"}
        << "Converted: 1 of 1, failed: 0, with problems: 0\n";
    // The conversion still happens, but the second name keeps the original content, which is
    // reported as a problem.
    QTest::newRow("a file with a second name")
        << QStringList{"mp3 d/song.mp3 2 440", "hardlink d/also.mp3 d/song.mp3"}
        << QStringList{"--in-place", "d/song.mp3"} << QStringList{"d/song.mp3 d/song.mp3", "d/also.mp3"}
        << "Converted: 1 of 1, failed: 0, with problems: 1\n"
           "Problem: ROOT/d/song.mp3 (it has another name (a hard link), which keeps the original)\n";
}

void EachFileOnceTest::aResultLandsOnlyWhereItMay()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QFETCH(QString, summary);
    TestEnvironment environment;
    // Made empty beforehand; CheckResults lays out the setup and runs the command.
    const QString root = environment.Path(QStringLiteral("files"));
    QDir().mkpath(root);
    CheckResults(environment, root, setup, Settings, arguments, expected, summary);
}

void EachFileOnceTest::aFileChangedDuringItsConversionIsLeftAsItIs_data()
{
    // How the user's program saves the new version: "copy" writes over the file, "rename" saves
    // a new file beside it and renames it over (as tag editors do), "same size" writes other
    // bytes of the same length into the file and puts its old modification time back.
    QTest::addColumn<QString>("how");
    // "sox": while sox writes the result; "last": after every check, just before the result
    // replaces its input.
    QTest::addColumn<QString>("when");
    // True converts in place; false saves the result into a separate out folder.
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("copied over, in place") << "copy" << "sox" << true;
    QTest::newRow("saved by rename, in place") << "rename" << "sox" << true;
    QTest::newRow("same size, old time, in place") << "same size" << "sox" << true;
    QTest::newRow("saved by rename at the last moment, in place") << "rename" << "last" << true;
    QTest::newRow("copied over, into a folder") << "copy" << "sox" << false;
}

void EachFileOnceTest::aFileChangedDuringItsConversionIsLeftAsItIs()
{
    QFETCH(QString, how);
    QFETCH(QString, when);
    QFETCH(bool, inPlace);
    TestEnvironment environment;
    const QString folder = environment.Path(QStringLiteral("in/"));
    const QString input = folder + QStringLiteral("song.mp3");
    MakeMp3(input, {QStringLiteral("60"), QStringLiteral("pinknoise")});
    const QString newVersion = environment.Path(QStringLiteral("new.mp3"));
    MakeMp3(newVersion, {QStringLiteral("60"), QStringLiteral("sine"), QStringLiteral("300")});
    // The content the input must hold at the end, which is the user's new version.
    QByteArray wanted = Contents(newVersion);
    // For the same size case, 4096 bytes from the middle are XORed with a non-zero byte, so every
    // one of them differs while the length stays the same. This requires the file to extend that
    // far beyond its midpoint.
    if (how == QStringLiteral("same size")) {
        wanted = Contents(input);
        for (qsizetype at = wanted.size() / 2; at < wanted.size() / 2 + 4096; ++at)
            wanted[at] = char(wanted.at(at) ^ 0x5a);
    }

    // Ensures the change happens only once, and lets the test confirm that it happened at all.
    bool changed = false;
    const auto change = [&] {
        changed = true;
        // Copies into a .part file and then renames it over the input, so the input's path ends up
        // pointing to a new file.
        if (how == QStringLiteral("rename")) {
            const QString part = folder + QStringLiteral("song.mp3.part");
            QVERIFY(QFile::copy(newVersion, part));
            QCOMPARE(::rename(QFile::encodeName(part).constData(), QFile::encodeName(input).constData()), 0);
            return;
        }
        // The times are read before writing so the same size case can put them back afterwards.
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(input).constData(), &before), 0);
        QFile file(input);
        // The copy case truncates; the same size case opens without truncating and writes bytes of
        // the same length over the old ones.
        QVERIFY(file.open(how == QStringLiteral("copy") ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite));
        file.write(wanted);
        file.close();
        if (how == QStringLiteral("same size")) {
            // Puts back the old access and modification times, so that the size and the
            // modification time both match and only the content differs.
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(input).constData(), times, 0), 0);
        }
    };
    // The moment sox has begun to write (its working file, made empty before, has grown), or the
    // last moment, the user saves a new version.
    QTimer watch;
    // Polls every 2 ms for a non-empty .brevanto-work-* file in the folder where the result is
    // being written.
    if (when == QStringLiteral("sox")) {
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QString output = inPlace ? folder : environment.Path(QStringLiteral("out/"));
            const QFileInfoList working =
                QDir(output).entryInfoList({QStringLiteral(".brevanto-work-*")}, QDir::Files | QDir::Hidden);
            // Checking changed first keeps the change to a single one, even though the timer keeps
            // firing.
            if (!changed && std::any_of(working.begin(), working.end(), [](const QFileInfo& file) { return file.size() > 0; }))
                change();
        });
        watch.start(2);
    } else {
        // The hook runs at the last moment before the result replaces its input.
        SetReplaceMomentForTests([&](const QString&) { change(); });
    }

    ListedControls controls;
    controls.bass = 25;
    controls.treble = -5;
    controls.saveToFolder = !inPlace;
    controls.folder = environment.Path(QStringLiteral("out/"));
    // Created even for in place runs, so the final check that it stays empty still has a folder to
    // read.
    QDir().mkpath(controls.folder);
    controls.files = {input};
    const QStringList messages = RunBatch(controls);
    // Clears the hook before the captured locals go out of scope, so no later run can call it.
    SetReplaceMomentForTests({});
    QVERIFY(changed);
    // The batch must report the file as left alone because it changed while being converted.
    QCOMPARE(messages, QStringList{QStringLiteral("0 of 1 file was converted.\n\n") + NotConvertedHeading
                                   + ListedFile(input, QStringLiteral("it changed while it was being converted; it was "
                                                                      "left as it is"))});
    QVERIFY(Contents(input) == wanted);
    // No work file or .part file is left beside the input.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("song.mp3")});
    QCOMPARE(QDir(controls.folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void EachFileOnceTest::aKilledBatchRunAgainConvertsEveryFileOnce()
{
    TestEnvironment environment;
    const QString originals = environment.Path(QStringLiteral("originals/"));
    const QString work = environment.Path(QStringLiteral("work/"));
    const QStringList names{"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3"};
    QMap<QString, QByteArray> wanted;
    for (int n = 0; n < names.size(); ++n) {
        MakeMp3(originals + names.at(n), {QStringLiteral("6"), QStringLiteral("sine"), QString::number(300 + 100 * n)});
        // The expected bytes for each file are exactly one conversion of its original.
        wanted.insert(names.at(n), OneConversion(environment, originals + names.at(n), Settings));
    }
    // Resets the work folder to the untouched originals before each run.
    const auto restore = [&] {
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        for (const QString& name : names)
            QFile::copy(originals + name, work + name);
    };
    const QStringList arguments = Settings + QStringList{"--in-place", "--jobs", "2", work};
    // Counts files whose content differs from a single conversion, which covers both files not yet
    // converted and files converted twice.
    const auto filesNotConvertedOnce = [&] {
        int twice = 0;
        for (const QString& name : names)
            twice += Contents(work + name) != wanted.value(name);
        return twice;
    };

    // How long an uninterrupted batch takes, so that the kills fall all over it.
    restore();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(RunCli(arguments, environment.Root()).exitCode, 0);
    // The timing of an uninterrupted batch, used to spread the kills across it.
    const qint64 whole = clock.elapsed();
    QCOMPARE(filesNotConvertedOnce(), 0);

    // Each kill happens at whole × (moment + 0.5) / 20; with whole at 4000 ms, the kills fall at
    // 100, 300, and so on up to 3900 ms.
    constexpr int Moments = 20;
    int files = 0;
    int twice = 0;
    int skipped = 0;
    int interrupted = 0;
    for (int moment = 0; moment < Moments; ++moment) {
        restore();
        QProcess batch;
        // The batch's output is discarded because only its effect on the files is checked.
        batch.setStandardOutputFile(QProcess::nullDevice());
        batch.setStandardErrorFile(QProcess::nullDevice());
        batch.setWorkingDirectory(environment.Root());
        batch.start(CliProgram(), arguments);
        QVERIFY(batch.waitForStarted());
        const qint64 pid = batch.processId();
        QTest::qWait(int(whole * (moment + 0.5) / Moments));
        // The name the record of this process would match.
        const QStringList record{QStringLiteral("journal-%1.*-1.jsonl").arg(pid)};
        // A batch that has ended has no process left to kill (and pid 0 would be this test's group).
        if (batch.state() != QProcess::NotRunning)
            ::kill(pid_t(pid), SIGKILL);
        batch.waitForFinished();
        // A batch that had run to its end, down to forgetting its record, was not interrupted:
        // the same batch again is a new change.
        if (QDir(environment.JournalFolder()).entryList(record, QDir::Files).isEmpty() && filesNotConvertedOnce() == 0)
            continue;

        const CliResult again = RunCli(arguments, environment.Root());
        QCOMPARE(again.exitCode, 0);
        // Every skip in the second run is a file that the killed batch had already finished.
        skipped += int(again.out.count(QStringLiteral("Skipped: ")));
        twice += filesNotConvertedOnce();
        files += int(names.size());
        ++interrupted;
        // The second run must leave no extra file behind in the work folder.
        QCOMPARE(QDir(work).entryList(QDir::Files | QDir::Hidden).size(), names.size());
    }
    qInfo("%d kills, %d of them during the batch; run again, %d files: %d converted twice, %d skipped as done",
          Moments, interrupted, files, twice, skipped);
    // Across every interrupted run, no file may end up converted twice.
    QCOMPARE(twice, 0);
    // The kills must have met finished files, or the test showed nothing.
    QVERIFY(skipped > 0);
    // A batch that ran to its end leaves no record behind.
    QCOMPARE(QDir(environment.JournalFolder()).entryList({QStringLiteral("journal-*")}, QDir::Files), QStringList());
}

void EachFileOnceTest::withoutARecordNoOriginalIsReplaced_data()
{
    // What stands where the record is kept: a plain file, a full disk, a disk that is read-only.
    QTest::addColumn<QString>("record");
    // The text that the refusal must end with.
    QTest::addColumn<QString>("why");
    QTest::newRow("a file in the folder's place") << "file" << "a file stands in the folder's place";
    QTest::newRow("a full disk") << "full" << "No space left on device";
    QTest::newRow("a read-only disk") << "read-only" << "Read-only file system";
}

void EachFileOnceTest::withoutARecordNoOriginalIsReplaced()
{
    QFETCH(QString, record);
    QFETCH(QString, why);
    TestEnvironment environment;
    // The songs are in the folder named in, which is what the check on that folder's entries below
    // depends on.
    const QStringList songs = Tones(environment, {QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    const QString folder = environment.JournalFolder();
    // Engaged only for the cases that need their own mounted disk.
    std::optional<SmallDisk> disk;
    if (record == QStringLiteral("file")) {
        // Writes a plain file at the path where the record's folder belongs.
        WriteFile(folder, "not a folder");
    } else {
        disk.emplace(folder, 256);
        // Mounting requires privileges, so the test skips when the disk cannot be mounted.
        if (!disk->mounted())
            QSKIP("no tmpfs can be mounted here (the test needs root)");
        if (record == QStringLiteral("full"))
            FillDisk(folder);
        else
            QCOMPARE(RunTool(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), folder}), 0);
    }
    // Saves the bytes of both songs, so the test can prove that neither one changed.
    const QByteArray before = Contents(songs.at(0)) + Contents(songs.at(1));

    const CliResult inPlace = RunCli(Settings + QStringList{"--in-place"} + songs, environment.Root());
    QCOMPARE(inPlace.err, QStringLiteral("brevanto-cli: cannot keep the record of this batch in %1: %2; no file was "
                                         "changed\n")
                              .arg(folder, why));
    // Refusing to start in place ends with exit code 2.
    QCOMPARE(inPlace.exitCode, 2);
    QVERIFY(Contents(songs.at(0)) + Contents(songs.at(1)) == before);
    // No work file or leftover is expected beside the songs either.
    QCOMPARE(QDir(environment.Path(QStringLiteral("in"))).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}));

    // Into another folder there is nothing to change twice.
    const QString out = environment.Path(QStringLiteral("out/"));
    QDir().mkpath(out);
    // The same setup does not stop a run into another folder, because no original is replaced.
    const CliResult elsewhere = RunCli(Settings + QStringList{"--output", out} + songs, environment.Root());
    QCOMPARE(elsewhere.exitCode, 0);
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}));
}

void EachFileOnceTest::aForgedRecordLineIsToldAndNotBelieved()
{
    TestEnvironment environment;
    const QString song = Tones(environment, {QStringLiteral("song.mp3")}).constFirst();
    const QByteArray original = Contents(song);
    const QString folder = environment.JournalFolder();
    // A line that says the original is already a result, in a record of a program that ended.
    const QString record = folder + QStringLiteral("/journal-1.1.0-1.jsonl");
    // The song's own hash is given as the result, so the line claims that the song is already
    // converted.
    const QString hash = QString::fromLatin1(*ContentHashOf(song));
    // The seal is a made-up value, so the line cannot be one the program wrote itself.
    WriteFile(record, QStringLiteral("{\"path\":\"%1\",\"input\":\"%2\",\"result\":\"%3\",\"bass\":5,\"treble\":-3,"
                                     "\"bitrate\":\"Same bit rate as input file\",\"seal\":\"%4\"}\n")
                          .arg(song, QString(64, u'0'), hash, QString(64, u'f'))
                          .toUtf8());

    const CliResult result = RunCli(Settings + QStringList{"--in-place", song}, environment.Root());
    // The damaged line is reported on stderr after the progress line, with its line number and
    // file.
    QCOMPARE(result.err, QStringLiteral("[1/1] song.mp3\nbrevanto-cli: line 1 of %1 is damaged or was not written by "
                                        "Brevanto; it was ignored\n")
                             .arg(record));
    QCOMPARE(result.out, QStringLiteral("Converted: 1 of 1, failed: 0, with problems: 0\n"));
    QCOMPARE(result.exitCode, 0);
    // The line is not trusted, so the song is converted anyway.
    QVERIFY(Contents(song) != original);
}

void EachFileOnceTest::twoBatchesAtOnceConvertEachFileOnce()
{
    TestEnvironment environment;
    const QString originals = environment.Path(QStringLiteral("originals/"));
    const QString work = environment.Path(QStringLiteral("work/"));
    QStringList names;
    QMap<QString, QByteArray> wanted;
    for (int n = 0; n < 6; ++n) {
        names.append(QStringLiteral("%1.mp3").arg(QChar(u'a' + n)));
        MakeMp3(originals + names.last(), {QStringLiteral("4"), QStringLiteral("sine"), QString::number(300 + 100 * n)});
        wanted.insert(names.last(), OneConversion(environment, originals + names.last(), Settings));
    }
    // The two batches receive the same files in opposite orders, so they begin on different files
    // and run into each other along the way.
    QStringList forwards, backwards;
    for (const QString& name : names) {
        forwards.append(work + name);
        backwards.prepend(work + name);
    }
    constexpr int Rounds = 3;
    for (int round = 0; round < Rounds; ++round) {
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        for (const QString& name : names)
            QVERIFY(QFile::copy(originals + name, work + name));
        // Both processes start before either is waited on, so the two batches run at the same
        // time.
        QProcess first, second;
        first.start(CliProgram(), Settings + QStringList{"--in-place"} + forwards);
        second.start(CliProgram(), Settings + QStringList{"--in-place"} + backwards);
        QVERIFY(first.waitForFinished(120000));
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        const QString out = QString::fromUtf8(first.readAllStandardOutput() + second.readAllStandardOutput());
        // Each file was converted by one batch and left by the other, which says why.
        QCOMPARE(out.count(QStringLiteral("(already converted with these settings by another batch that ran at the "
                                          "same time)")),
                 names.size());
        for (const QString& name : names)
            QVERIFY2(Contents(work + name) == wanted.value(name), qPrintable(name));
        // No work file or journal is left in the work folder.
        QCOMPARE(QDir(work).entryList(QDir::Files | QDir::Hidden), names);
    }
    // Once both batches finish, no record remains in the journal folder.
    QCOMPARE(QDir(environment.JournalFolder()).entryList({QStringLiteral("journal-*")}, QDir::Files), QStringList());
}

void EachFileOnceTest::aBatchKilledOnAStickConvertsEveryFileOnceAfterAReplug_data()
{
    QTest::addColumn<FuseDisk::Kind>("kind");
    QTest::newRow("exFAT") << FuseDisk::Kind::ExFat;
    QTest::newRow("NTFS") << FuseDisk::Kind::Ntfs;
}

void EachFileOnceTest::aBatchKilledOnAStickConvertsEveryFileOnceAfterAReplug()
{
    QFETCH(FuseDisk::Kind, kind);
    TestEnvironment environment;
    FuseDisk stick(kind, environment.Path(QStringLiteral("stick")), 64);
    // Mounting a stick can fail in this environment, and the reason is passed on to the skip.
    if (!stick.mounted())
        QSKIP(qPrintable(QStringLiteral("no stick to test on: ") + stick.Reason()));
    const QString originals = environment.Path(QStringLiteral("originals/"));
    const QString work = stick.Folder() + QStringLiteral("/music/");
    QStringList names;
    QMap<QString, QByteArray> wanted;
    for (int n = 0; n < 6; ++n) {
        names.append(QStringLiteral("%1.mp3").arg(QChar(u'a' + n)));
        MakeMp3(originals + names.last(), {QStringLiteral("5"), QStringLiteral("sine"), QString::number(300 + 100 * n)});
        wanted.insert(names.last(), OneConversion(environment, originals + names.last(), Settings));
    }
    // Counts files whose bytes match exactly one conversion.
    const auto convertedOnce = [&] {
        int once = 0;
        for (const QString& name : names)
            once += Contents(work + name) == wanted.value(name);
        return once;
    };
    const QStringList arguments = Settings + QStringList{"--in-place", "--jobs", "2", work};
    // Three rounds, each killed later than the one before: after one, two and three files.
    for (int finished = 1; finished <= 3; ++finished) {
        QDir(work).removeRecursively();
        QVERIFY(QDir().mkpath(work));
        for (const QString& name : names)
            QVERIFY(QFile::copy(originals + name, work + name));
        QProcess batch;
        batch.start(CliProgram(), arguments);
        QVERIFY(batch.waitForStarted());
        // Waits up to 120 s for the required number of files to be converted.
        QTRY_VERIFY_WITH_TIMEOUT(convertedOnce() >= finished, 120000);
        ::kill(pid_t(batch.processId()), SIGKILL);
        QVERIFY(batch.waitForFinished());
        // Counted after the kill and before the replug, so this is exactly what the killed batch
        // finished.
        const int done = convertedOnce();
        // Pulled out and plugged in again: every file has a new inode number.
        QVERIFY2(stick.Replug(), qPrintable(stick.Reason()));

        const CliResult again = RunCli(arguments, environment.Root());
        QCOMPARE(again.exitCode, 0);
        // Each file the killed batch had finished must be recognised after the replug, despite its
        // new inode number, and skipped as done.
        QCOMPARE(int(again.out.count(QStringLiteral("(already converted with these settings by a batch that was "
                                                    "interrupted)"))),
                 done);
        // After the second run, every file holds exactly one conversion.
        QCOMPARE(convertedOnce(), names.size());
        QCOMPARE(QDir(work).entryList(QDir::Files | QDir::Hidden), names);
    }
}

// Runs without a GUI, since these tests drive the command and the batch directly.
QTEST_GUILESS_MAIN(EachFileOnceTest)
#include "tst_each_file_once.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "CliProcess.h"
#include "ResultChecks.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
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
};

void EachFileOnceTest::aResultLandsOnlyWhereItMay_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("arguments");
    // "PATH SOURCE": PATH holds one conversion of SOURCE as it was made; "PATH": PATH is as it was
    // made; every other file below the folder must be one of these.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("summary");  // the summary's lines, "ROOT" for the test's folder

    QTest::newRow("in place, a .wav beside an .mp3 of its name")
        << QStringList{"mp3 m/song.mp3 2 440", "wav m/song.wav 1"} << QStringList{"--in-place", "m/song.wav"}
        << QStringList{"m/song.mp3", "m/song.wav", "m/song1.mp3 m/song.wav"}
        << "Converted: 1 of 1, failed: 0, with problems: 1\n"
           "Problem: ROOT/m/song.wav (ROOT/m/song.mp3 is another file, so the result was saved as ROOT/m/song1.mp3)\n";
    QTest::newRow("in place, a folder of every kind of file")
        << QStringList{"mp3 m/live.mp3 2 440", "flac m/live.flac 1"}
        << QStringList{"--in-place", "--extension", "*", "m"}
        << QStringList{"m/live.mp3 m/live.mp3", "m/live.flac", "m/live1.mp3 m/live.flac"}
        << "Converted: 2 of 2, failed: 0, with problems: 1\n"
           "Problem: ROOT/m/live.flac (ROOT/m/live.mp3 is another file, so the result was saved as ROOT/m/live1.mp3)\n";
    QTest::newRow("two songs of one name into one folder")
        << QStringList{"mp3 a/song.mp3 2 440", "mp3 b/song.mp3 1 880", "folder o"}
        << QStringList{"--output", "o", "a", "b"}
        << QStringList{"a/song.mp3", "b/song.mp3", "o/song.mp3 a/song.mp3", "o/song1.mp3 b/song.mp3"}
        << "Converted: 2 of 2, failed: 0, with problems: 1\n"
           "Problem: ROOT/b/song.mp3 (ROOT/o/song.mp3 is another file, so the result was saved as ROOT/o/song1.mp3)\n";
    QTest::newRow("a .wav and a .flac of one name into one folder")
        << QStringList{"wav in/tone.wav 1", "flac in/tone.flac 2", "folder o"}
        << QStringList{"--output", "o", "--extension", "*", "in"}
        << QStringList{"in/tone.wav", "in/tone.flac", "o/tone.mp3 in/tone.flac", "o/tone1.mp3 in/tone.wav"}
        << "Converted: 2 of 2, failed: 0, with problems: 1\n"
           "Problem: ROOT/in/tone.wav (ROOT/o/tone.mp3 is another file, so the result was saved as ROOT/o/tone1.mp3)\n";
    QTest::newRow("an input in the output folder is not replaced by another's result")
        << QStringList{"mp3 a/song.mp3 2 440", "mp3 o/song.mp3 1 880"}
        << QStringList{"--output", "o", "--jobs", "1", "a/song.mp3", "o/song.mp3"}
        << QStringList{"a/song.mp3", "o/song.mp3 o/song.mp3", "o/song1.mp3 a/song.mp3"}
        << "Converted: 2 of 2, failed: 0, with problems: 1\n"
           "Problem: ROOT/a/song.mp3 (ROOT/o/song.mp3 is another file, so the result was saved as ROOT/o/song1.mp3)\n";
    for (const QString& jobs : {QStringLiteral("1"), QStringLiteral("2")})
        QTest::addRow("one file listed three ways, %s jobs", qPrintable(jobs))
            << QStringList{"mp3 d/t.mp3 2 440"} << QStringList{"--in-place", "--jobs", jobs, "d", "d/t.mp3", "./d/t.mp3"}
            << QStringList{"d/t.mp3 d/t.mp3"}
            << "Converted: 1 of 3, failed: 0, with problems: 0, not converted again: 2\n"
               "Skipped: ROOT/d/t.mp3 (the same file as ROOT/d/t.mp3, which is listed before it)\n"
               "Skipped: ROOT/d/t.mp3 (the same file as ROOT/d/t.mp3, which is listed before it)\n";
    QTest::newRow("a link beside its file in a scanned folder")
        << QStringList{"mp3 d/t.mp3 2 440", "link d/u.mp3 t.mp3"} << QStringList{"--in-place", "d"}
        << QStringList{"d/t.mp3 d/t.mp3", "d/u.mp3"}
        << "Converted: 1 of 2, failed: 0, with problems: 0, not converted again: 1\n"
           "Skipped: ROOT/d/u.mp3 (the same file as ROOT/d/t.mp3, which is listed before it)\n";
    QTest::newRow("in place through a link: the file it leads to changes, the link stays")
        << QStringList{"mp3 real/song.mp3 2 440", "link d/song.mp3 ../real/song.mp3"}
        << QStringList{"--in-place", "d/song.mp3"} << QStringList{"real/song.mp3 real/song.mp3", "d/song.mp3"}
        << "Converted: 1 of 1, failed: 0, with problems: 0\n";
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
    const QString root = environment.Path(QStringLiteral("files"));
    QDir().mkpath(root);
    CheckResults(environment, root, setup, Settings, arguments, expected, summary);
}

void EachFileOnceTest::aFileChangedDuringItsConversionIsLeftAsItIs_data()
{
    QTest::addColumn<bool>("byRename");  // a new version saved beside and renamed over, as tag editors do
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("copied over, in place") << false << true;
    QTest::newRow("saved by rename, in place") << true << true;
    QTest::newRow("copied over, into a folder") << false << false;
}

void EachFileOnceTest::aFileChangedDuringItsConversionIsLeftAsItIs()
{
    QFETCH(bool, byRename);
    QFETCH(bool, inPlace);
    TestEnvironment environment;
    const QString folder = environment.Path(QStringLiteral("in/"));
    const QString input = folder + QStringLiteral("song.mp3");
    MakeMp3(input, {QStringLiteral("60"), QStringLiteral("pinknoise")});
    const QString newVersion = environment.Path(QStringLiteral("new.mp3"));
    MakeMp3(newVersion, {QStringLiteral("60"), QStringLiteral("sine"), QStringLiteral("300")});
    const QByteArray wanted = Contents(newVersion);

    // The moment sox has begun to write, the user saves a new version of the song.
    bool changed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString output = inPlace ? folder : environment.Path(QStringLiteral("out/"));
        if (changed || QDir(output).entryList({QStringLiteral(".brevanto-work-*")}, QDir::Files | QDir::Hidden).isEmpty())
            return;
        changed = true;
        if (byRename) {
            const QString part = folder + QStringLiteral("song.mp3.part");
            QVERIFY(QFile::copy(newVersion, part));
            QCOMPARE(::rename(QFile::encodeName(part).constData(), QFile::encodeName(input).constData()), 0);
        } else {
            QFile file(input);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(wanted);
        }
    });
    watch.start(2);

    ListedControls controls;
    controls.bass = 25;
    controls.treble = -5;
    controls.saveToFolder = !inPlace;
    controls.folder = environment.Path(QStringLiteral("out/"));
    QDir().mkpath(controls.folder);
    controls.files = {input};
    const QStringList messages = RunBatch(controls);
    QVERIFY(changed);
    QCOMPARE(messages, QStringList{QStringLiteral("0 of 1 file was converted.\n\n") + NotConvertedHeading
                                   + ListedFile(input, QStringLiteral("it changed while it was being converted; it was "
                                                                      "left as it is"))});
    QCOMPARE(Contents(input), wanted);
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
        wanted.insert(names.at(n), OneConversion(environment, originals + names.at(n), Settings));
    }
    const auto restore = [&] {
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        for (const QString& name : names)
            QFile::copy(originals + name, work + name);
    };
    const QStringList arguments = Settings + QStringList{"--in-place", "--jobs", "2", work};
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
    const qint64 whole = clock.elapsed();
    QCOMPARE(filesNotConvertedOnce(), 0);

    constexpr int Moments = 20;
    int files = 0;
    int twice = 0;
    int skipped = 0;
    int interrupted = 0;
    for (int moment = 0; moment < Moments; ++moment) {
        restore();
        QProcess batch;
        batch.setStandardOutputFile(QProcess::nullDevice());
        batch.setStandardErrorFile(QProcess::nullDevice());
        batch.setWorkingDirectory(environment.Root());
        batch.start(CliProgram(), arguments);
        QVERIFY(batch.waitForStarted());
        const qint64 pid = batch.processId();
        QTest::qWait(int(whole * (moment + 0.5) / Moments));
        const QString record = QStringLiteral("/journal-%1-1.jsonl").arg(pid);
        // A batch that has ended has no process left to kill (and pid 0 would be this test's group).
        if (batch.state() != QProcess::NotRunning)
            ::kill(pid_t(pid), SIGKILL);
        batch.waitForFinished();
        // A batch that had run to its end, down to forgetting its record, was not interrupted:
        // the same batch again is a new change.
        if (!QFile::exists(environment.JournalFolder() + record) && filesNotConvertedOnce() == 0)
            continue;

        const CliResult again = RunCli(arguments, environment.Root());
        QCOMPARE(again.exitCode, 0);
        skipped += int(again.out.count(QStringLiteral("Skipped: ")));
        twice += filesNotConvertedOnce();
        files += int(names.size());
        ++interrupted;
        QCOMPARE(QDir(work).entryList(QDir::Files | QDir::Hidden).size(), names.size());
    }
    qInfo("%d kills, %d of them during the batch; run again, %d files: %d converted twice, %d skipped as done",
          Moments, interrupted, files, twice, skipped);
    QCOMPARE(twice, 0);
    // The kills must have met finished files, or the test showed nothing.
    QVERIFY(skipped > 0);
    // A batch that ran to its end leaves no record behind.
    QCOMPARE(QDir(environment.JournalFolder()).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(EachFileOnceTest)
#include "tst_each_file_once.moc"

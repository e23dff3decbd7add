// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "batch/BatchJournal.h"
#include "batch/RecordSeal.h"
#include "platform/ContentHash.h"
#include "platform/ProcessIdentity.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {
// Tests BatchJournal, the record a batch keeps of files it converted, keyed by content hashes so a
// later batch can tell an interrupted result from an input. Each test writes a record through one
// journal, or by hand with RecordSeal. It then opens another journal on the same folder and checks
// what Look makes of a path, a hash and the conversion choices, and what TakeIgnoredLines reports.
// Records are files named journal-* in the journal folder. A line counts only if its seal holds
// for that record, and a record's writer is told apart by process number, start ticks and boot id.
const ConversionChoices Choices{25, -5, QStringLiteral("128 kbps")};
const QByteArray Original = "the original song";
const QByteArray Converted = "the converted song";

QByteArray HashOf(const QByteArray& bytes)
{
    // ContentHashOf works on a path, so the bytes are written to a scratch file of their own
    // first, outside the folders the test inspects.
    TestEnvironment scratch;
    const QString path = scratch.Path(QStringLiteral("bytes"));
    WriteFile(path, bytes);
    return *ContentHashOf(path);
}

QStringList Records(const TestEnvironment& environment)
{
    // Only files matching journal-* count as records; anything else in the folder is left out.
    return QDir(environment.JournalFolder()).entryList({QStringLiteral("journal-*")}, QDir::Files);
}
}  // namespace

class BatchJournalTest : public QObject {
    Q_OBJECT

private slots:
    void aFileIsKnownByWhatItHolds_data();
    void aFileIsKnownByWhatItHolds();
    void linesThatAreNotBelievedAreToldAndCostNothing_data();
    void linesThatAreNotBelievedAreToldAndCostNothing();
    void aClosedRecordCountsOnlyForTheBatchesBesideIt();
    void aBatchThatEndsForgetsWhatItMet();
    void aRecordThatCannotBeMadeSaysWhy();
    void aRunIsMoreThanItsProcessNumber_data();
    void aRunIsMoreThanItsProcessNumber();
};

void BatchJournalTest::aFileIsKnownByWhatItHolds_data()
{
    QTest::addColumn<QByteArray>("holds");
    QTest::addColumn<bool>("samePath");
    QTest::addColumn<int>("bass");
    QTest::addColumn<RecordedAs>("recorded");
    QTest::newRow("its result") << Converted << true << 25 << RecordedAs::InterruptedResult;
    // A stick mounted again at another place: the path is new, the content is not.
    QTest::newRow("its result, elsewhere") << Converted << false << 25 << RecordedAs::InterruptedResult;
    // A single changed choice makes the recorded result count for nothing, since it was made with
    // other settings.
    QTest::newRow("its result, other bass") << Converted << true << 24 << RecordedAs::Nothing;
    QTest::newRow("its input, not yet replaced") << Original << true << 25 << RecordedAs::Input;
    // Same path but unknown content: the record knows the path but matches neither hash, so the
    // file has changed since.
    QTest::newRow("edited since") << QByteArray("edited by the user") << true << 25 << RecordedAs::ChangedSince;
    // At another path with unknown content, nothing links the file to the record.
    QTest::newRow("another file elsewhere") << QByteArray("edited by the user") << false << 25 << RecordedAs::Nothing;
}

void BatchJournalTest::aFileIsKnownByWhatItHolds()
{
    QFETCH(QByteArray, holds);
    QFETCH(bool, samePath);
    QFETCH(int, bass);
    QFETCH(RecordedAs, recorded);
    TestEnvironment environment;
    const QString song = environment.Path(QStringLiteral("stick/song.mp3"));
    {
        // The block ends the journal without Close, leaving its record behind as an interrupted
        // batch would.
        BatchJournal interrupted(environment.JournalFolder());
        QCOMPARE(interrupted.Open(), QString());
        QCOMPARE(interrupted.Record(song, HashOf(Original), HashOf(Converted), Choices), QString());
    }
    ConversionChoices asked = Choices;
    asked.bass = bass;
    BatchJournal next(environment.JournalFolder());
    QCOMPARE(next.Open(), QString());
    const QString path = samePath ? song : environment.Path(QStringLiteral("stick1/song.mp3"));
    QCOMPARE(next.Look(path, HashOf(holds), asked), recorded);
    // A sound record yields no ignored lines.
    QCOMPARE(next.TakeIgnoredLines(), QStringList());
}

void BatchJournalTest::linesThatAreNotBelievedAreToldAndCostNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut short by a crash") << "cut";
    QTest::newRow("noise") << "noise";
    QTest::newRow("written by hand") << "forged";
    QTest::newRow("moved from another record") << "moved";
    QTest::newRow("an original that is its own result") << "same";
    QTest::newRow("from another user's key") << "key";
}

void BatchJournalTest::linesThatAreNotBelievedAreToldAndCostNothing()
{
    QFETCH(QString, damage);
    TestEnvironment environment;
    const QString song = environment.Path(QStringLiteral("music/song.mp3"));
    const QString folder = environment.JournalFolder();
    {
        BatchJournal interrupted(folder);
        QCOMPARE(interrupted.Open(), QString());
        QCOMPARE(interrupted.Record(song, HashOf(Original), HashOf(Converted), Choices), QString());
    }
    const QString record = folder + u'/' + Records(environment).constFirst();
    const QByteArray bytes = Contents(record);
    const QByteArray header = bytes.left(bytes.indexOf('\n') + 1);
    const QByteArray entry = bytes.mid(header.size());
    // The claim says the original's hash is the result of converting something else. Believing it
    // would make Look take the untouched original for a converted file.
    QJsonObject claim{{QStringLiteral("path"), song},
                      {QStringLiteral("input"), QString::fromLatin1(HashOf("something else"))},
                      {QStringLiteral("result"), QString::fromLatin1(HashOf(Original))},
                      {QStringLiteral("bass"), Choices.bass},
                      {QStringLiteral("treble"), Choices.treble},
                      {QStringLiteral("bitrate"), Choices.bitrate}};
    QByteArray line;
    if (damage == QStringLiteral("cut")) {
        // Half the entry, as a write cut off mid-line would leave it.
        line = entry.left(entry.size() / 2);
    } else if (damage == QStringLiteral("noise")) {
        line = "\x01\xff{\"path\":\n";
    } else if (damage == QStringLiteral("forged")) {
        line = RecordSeal(folder).Sealed(QStringLiteral("journal-1.2.ab-1.jsonl"), claim);
        // 8 is the length of "seal":" so the first four characters of the seal value are
        // overwritten and the seal no longer matches the line.
        line.replace(line.indexOf("\"seal\":\"") + 8, 4, "0000");
    } else if (damage == QStringLiteral("moved")) {
        // A properly sealed line, but sealed for another record's file name, so it must not be
        // believed in this record.
        line = RecordSeal(folder).Sealed(QStringLiteral("journal-1.2.ab-1.jsonl"), claim);
    } else if (damage == QStringLiteral("same")) {
        // Input and result hashes are the same, which must be rejected even though the seal holds
        // for this record.
        claim.insert(QStringLiteral("input"), QString::fromLatin1(HashOf(Original)));
        line = RecordSeal(folder).Sealed(QFileInfo(record).fileName(), claim);
    } else {
        TestEnvironment elsewhere;
        RecordSeal foreign(elsewhere.JournalFolder());
        // The other environment's journal folder is created first so that MakeKey has a place for
        // its own key.
        QVERIFY(QDir().mkpath(elsewhere.JournalFolder()));
        QCOMPARE(foreign.MakeKey(), QString());
        line = foreign.Sealed(QFileInfo(record).fileName(), claim);
    }
    WriteFile(record, header + line);

    BatchJournal next(folder);
    QCOMPARE(next.Open(), QString());
    // The original is never taken as converted on the word of a line that is not believed.
    QCOMPARE(next.Look(song, HashOf(Original), Choices), RecordedAs::Nothing);
    // Each ignored line is told once, as "line N of path"; the second call shows that taking the
    // list empties it.
    QCOMPARE(next.TakeIgnoredLines(), QStringList{QStringLiteral("line 2 of %1").arg(record)});
    QCOMPARE(next.TakeIgnoredLines(), QStringList());
}

void BatchJournalTest::aClosedRecordCountsOnlyForTheBatchesBesideIt()
{
    TestEnvironment environment;
    const QString song = environment.Path(QStringLiteral("music/song.mp3"));
    // beside is opened before first and is still open when first closes, so it counts as running
    // beside that batch.
    BatchJournal beside(environment.JournalFolder());
    QCOMPARE(beside.Open(), QString());
    {
        BatchJournal first(environment.JournalFolder());
        QCOMPARE(first.Open(), QString());
        QCOMPARE(first.Record(song, HashOf(Original), HashOf(Converted), Choices), QString());
        // qWait(2) separates the steps in time, so the batch opened later starts after first's
        // Close.
        QTest::qWait(2);
        first.Close({song});
    }
    // The batch that ran beside it still knows the result when it comes to the file...
    QCOMPARE(beside.Look(song, HashOf(Converted), Choices), RecordedAs::RunningResult);
    // ...and a batch started afterwards converts it again, as the user asks.
    QTest::qWait(2);
    BatchJournal later(environment.JournalFolder());
    QCOMPARE(later.Open(), QString());
    QCOMPARE(later.Look(song, HashOf(Converted), Choices), RecordedAs::Nothing);
    later.Close({});
    beside.Close({});
    // Once every batch that could still need the closed record has closed, no record is left.
    QCOMPARE(Records(environment), QStringList());
}

void BatchJournalTest::aBatchThatEndsForgetsWhatItMet()
{
    TestEnvironment environment;
    const QString met = environment.Path(QStringLiteral("music/met.mp3"));
    const QString other = environment.Path(QStringLiteral("music/other.mp3"));
    {
        BatchJournal first(environment.JournalFolder());
        QCOMPARE(first.Open(), QString());
        QCOMPARE(first.Record(met, HashOf(Original), HashOf(Converted), Choices), QString());
        BatchJournal second(environment.JournalFolder());
        QCOMPARE(second.Open(), QString());
        QCOMPARE(second.Record(other, HashOf("other"), HashOf("other, converted"), Choices), QString());
    }
    // Neither journal was closed, so both records remain, as after a crash.
    QCOMPARE(Records(environment).size(), 2);

    BatchJournal last(environment.JournalFolder());
    QCOMPARE(last.Open(), QString());
    QCOMPARE(last.Look(met, HashOf(Converted), Choices), RecordedAs::InterruptedResult);
    last.Close({met});
    // Its own record and the one that spoke only of met.mp3 are gone; other.mp3's stays.
    QCOMPARE(Records(environment).size(), 1);
    BatchJournal again(environment.JournalFolder());
    QCOMPARE(again.Open(), QString());
    // other.mp3's record survived last's Close, so its result is still known as interrupted.
    QCOMPARE(again.Look(other, HashOf("other, converted"), Choices), RecordedAs::InterruptedResult);
    // The record that told of met.mp3 is gone, so its converted file counts as new.
    QCOMPARE(again.Look(met, HashOf(Converted), Choices), RecordedAs::Nothing);
}

void BatchJournalTest::aRecordThatCannotBeMadeSaysWhy()
{
    TestEnvironment environment;
    // A plain file at the journal path keeps the folder from being made, so Open and then Record
    // each return an explanation instead of an empty string.
    WriteFile(environment.JournalFolder(), "a file where the folder should be");
    BatchJournal journal(environment.JournalFolder());
    QCOMPARE(journal.Open(), QStringLiteral("a file stands in the folder's place"));
    QCOMPARE(journal.Record(environment.Path(QStringLiteral("song.mp3")), HashOf(Original), HashOf(Converted), Choices),
             QStringLiteral("the record of this batch could not be made"));
}

void BatchJournalTest::aRunIsMoreThanItsProcessNumber_data()
{
    // The writer of a record, as a process that runs now would be taken for it.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<RecordedAs>("recorded");
    QTest::newRow("the process that wrote it") << "same" << RecordedAs::RunningResult;
    QTest::newRow("its number again, started later") << "later" << RecordedAs::InterruptedResult;
    QTest::newRow("its number again, after a reboot") << "reboot" << RecordedAs::InterruptedResult;
}

void BatchJournalTest::aRunIsMoreThanItsProcessNumber()
{
    QFETCH(QString, writer);
    QFETCH(RecordedAs, recorded);
    TestEnvironment environment;
    const QString folder = environment.JournalFolder();
    QProcess other;
    // A sleeping child provides a live process whose number and start time can be read.
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(other.waitForStarted());
    QFile stat(QStringLiteral("/proc/%1/stat").arg(other.processId()));
    QVERIFY(stat.open(QIODevice::ReadOnly));
    // The command name in parentheses may contain spaces, so the text is split after the last ')'.
    // The first field left is field 3 of /proc/pid/stat, so index 22 - 3 is field 22, the start
    // time in clock ticks.
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    RunIdentity run{other.processId(), fields.at(22 - 3).toULongLong(), OwnRun().bootId};
    // One tick off makes the recorded start differ from the live process's, as when a later
    // process has taken the same number.
    if (writer == QStringLiteral("later"))
        run.startTicks -= 1;
    else if (writer == QStringLiteral("reboot"))
        run.bootId = QByteArray(run.bootId.size(), '0');
    // The child's true identity is alive, so Look's answer depends only on how the recorded
    // identity compares with it.
    QVERIFY(!RunHasEnded(RunIdentity{other.processId(), fields.at(22 - 3).toULongLong(), OwnRun().bootId}));

    const QString song = environment.Path(QStringLiteral("music/song.mp3"));
    QVERIFY(QDir().mkpath(folder));
    RecordSeal seal(folder);
    QCOMPARE(seal.MakeKey(), QString());
    // The record's name carries the run's identity text, and the lines hold none, so the journal
    // learns the writer from the file name.
    const QString name = QStringLiteral("journal-%1-1.jsonl").arg(run.Text());
    WriteFile(folder + u'/' + name,
              seal.Sealed(name, {{QStringLiteral("started"), 1}})
                  + seal.Sealed(name, {{QStringLiteral("path"), song},
                                       {QStringLiteral("input"), QString::fromLatin1(HashOf(Original))},
                                       {QStringLiteral("result"), QString::fromLatin1(HashOf(Converted))},
                                       {QStringLiteral("bass"), Choices.bass},
                                       {QStringLiteral("treble"), Choices.treble},
                                       {QStringLiteral("bitrate"), Choices.bitrate}}));
    BatchJournal next(folder);
    QCOMPARE(next.Open(), QString());
    // "same": the writer still runs, giving RunningResult. "later" and "reboot": the writer is
    // taken as ended, giving InterruptedResult.
    QCOMPARE(next.Look(song, HashOf(Converted), Choices), recorded);
    // The child is killed and waited for so that no sleep process outlives the test.
    other.kill();
    other.waitForFinished();
}

QTEST_GUILESS_MAIN(BatchJournalTest)
#include "tst_batch_journal.moc"

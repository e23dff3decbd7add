// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "convert/BatchJournal.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

class BatchJournalTest : public QObject {
    Q_OBJECT

private slots:
    void aRecordedResultIsKnownOnlyAsItWasAndWithItsChoices_data();
    void aRecordedResultIsKnownOnlyAsItWasAndWithItsChoices();
    void aDamagedRecordCostsNothing();
    void aBatchThatEndsForgetsWhatItMet();
};

void BatchJournalTest::aRecordedResultIsKnownOnlyAsItWasAndWithItsChoices_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("known");
    QTest::newRow("unchanged, same choices") << "nothing" << true;
    QTest::newRow("other bass") << "bass" << false;
    QTest::newRow("other bit rate") << "bitrate" << false;
    QTest::newRow("written again") << "written" << false;
    QTest::newRow("replaced by another file") << "replaced" << false;
    QTest::newRow("removed") << "removed" << false;
}

void BatchJournalTest::aRecordedResultIsKnownOnlyAsItWasAndWithItsChoices()
{
    QFETCH(QString, then);
    QFETCH(bool, known);
    TestEnvironment environment;
    const QString song = environment.Path(QStringLiteral("music/song.mp3"));
    WriteFile(song, "a result");
    const ConversionChoices choices{25, -5, QStringLiteral("128 kbps")};
    {
        BatchJournal interrupted(environment.JournalFolder());
        QCOMPARE(interrupted.Record(song, *IdentityOf(song), choices), QString());
    }
    ConversionChoices asked = choices;
    if (then == QStringLiteral("bass"))
        asked.bass = 24;
    else if (then == QStringLiteral("bitrate"))
        asked.bitrate = QStringLiteral("Same bit rate as input file");
    else if (then == QStringLiteral("written"))
        WriteFile(song, "a result, edited");
    else if (then == QStringLiteral("replaced")) {
        WriteFile(song + QStringLiteral(".new"), "a result");
        QCOMPARE(::rename(QFile::encodeName(song + QStringLiteral(".new")).constData(), QFile::encodeName(song).constData()),
                 0);
    } else if (then == QStringLiteral("removed"))
        QVERIFY(QFile::remove(song));

    const BatchJournal next(environment.JournalFolder());
    QCOMPARE(next.HoldsResultAt(song, asked), known);
}

void BatchJournalTest::aDamagedRecordCostsNothing()
{
    TestEnvironment environment;
    const QString song = environment.Path(QStringLiteral("music/song.mp3"));
    WriteFile(song, "a result");
    const ConversionChoices choices{5, 0, QStringLiteral("128 kbps")};
    {
        BatchJournal interrupted(environment.JournalFolder());
        QCOMPARE(interrupted.Record(song, *IdentityOf(song), choices), QString());
    }
    const QString record = QDir(environment.JournalFolder()).entryList(QDir::Files).constFirst();
    QByteArray bytes = Contents(environment.JournalFolder() + u'/' + record);
    // A crash while a line was written leaves it cut short; other damage leaves noise.
    WriteFile(environment.JournalFolder() + u'/' + record, bytes.left(bytes.size() / 2) + "\n\x01\xff{\"path\":\n");
    QVERIFY(!BatchJournal(environment.JournalFolder()).HoldsResultAt(song, choices));
}

void BatchJournalTest::aBatchThatEndsForgetsWhatItMet()
{
    TestEnvironment environment;
    const QString met = environment.Path(QStringLiteral("music/met.mp3"));
    const QString other = environment.Path(QStringLiteral("music/other.mp3"));
    WriteFile(met, "a result");
    WriteFile(other, "another result");
    const ConversionChoices choices{5, 0, QStringLiteral("128 kbps")};
    {
        BatchJournal first(environment.JournalFolder());
        QCOMPARE(first.Record(met, *IdentityOf(met), choices), QString());
        BatchJournal second(environment.JournalFolder());
        QCOMPARE(second.Record(other, *IdentityOf(other), choices), QString());
    }
    QCOMPARE(QDir(environment.JournalFolder()).entryList(QDir::Files).size(), 2);

    BatchJournal last(environment.JournalFolder());
    QVERIFY(last.HoldsResultAt(met, choices));
    QCOMPARE(last.Record(met, *IdentityOf(met), choices), QString());
    last.Close({met});
    // Its own record and the one that spoke only of met.mp3 are gone; other.mp3's stays.
    QCOMPARE(QDir(environment.JournalFolder()).entryList(QDir::Files).size(), 1);
    QVERIFY(BatchJournal(environment.JournalFolder()).HoldsResultAt(other, choices));
    QVERIFY(!BatchJournal(environment.JournalFolder()).HoldsResultAt(met, choices));
}

QTEST_GUILESS_MAIN(BatchJournalTest)
#include "tst_batch_journal.moc"

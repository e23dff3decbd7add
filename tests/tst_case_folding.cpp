// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuseDisk.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

Q_DECLARE_METATYPE(FuseDisk::Kind)

namespace {
quint64 InodeOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}
}  // namespace

class CaseFoldingTest : public QObject {
    Q_OBJECT

private slots:
    void aStickKeepsItsFilesWhenPluggedInAgain_data();
    void aStickKeepsItsFilesWhenPluggedInAgain();
};

void CaseFoldingTest::aStickKeepsItsFilesWhenPluggedInAgain_data()
{
    QTest::addColumn<FuseDisk::Kind>("kind");
    QTest::addColumn<bool>("folds");
    QTest::newRow("exFAT") << FuseDisk::Kind::ExFat << true;
    QTest::newRow("NTFS") << FuseDisk::Kind::Ntfs << false;
    QTest::newRow("NTFS ignoring case") << FuseDisk::Kind::NtfsIgnoringCase << true;
}

void CaseFoldingTest::aStickKeepsItsFilesWhenPluggedInAgain()
{
    QFETCH(FuseDisk::Kind, kind);
    QFETCH(bool, folds);
    TestEnvironment environment;
    FuseDisk stick(kind, environment.Path(QStringLiteral("stick")));
    if (!stick.mounted())
        QSKIP(qPrintable(QStringLiteral("no stick to test on: ") + stick.Reason()));
    const QString song = stick.Folder() + QStringLiteral("/Song.mp3");
    WriteFile(song, "tune");
    WriteFile(stick.Folder() + QStringLiteral("/Other.mp3"), "other");
    QCOMPARE(QFile::exists(stick.Folder() + QStringLiteral("/SONG.MP3")), folds);
    const quint64 before = InodeOf(stick.Folder() + QStringLiteral("/Other.mp3"));

    QVERIFY2(stick.Replug(), qPrintable(stick.Reason()));
    // Looked up in another order after the replug, an exFAT stick's files come back under other
    // numbers.
    QCOMPARE(Contents(stick.Folder() + QStringLiteral("/Other.mp3")), QByteArray("other"));
    QCOMPARE(Contents(song), QByteArray("tune"));
    if (kind == FuseDisk::Kind::ExFat)
        QVERIFY(InodeOf(stick.Folder() + QStringLiteral("/Other.mp3")) != before);
}

QTEST_GUILESS_MAIN(CaseFoldingTest)
#include "tst_case_folding.moc"

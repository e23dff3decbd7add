// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "frontend/PlainReason.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

#include <sys/stat.h>

namespace {
// The count line and blank line a one-file batch opens with when nothing was converted; the first
// two tests expect it before the heading.
const QString NoneConverted = QStringLiteral("0 of 1 file was converted.\n\n");

// Random bytes, the same for the same seed.
QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    // Seeded, so every run writes the same bytes and a failing seed can be run again.
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    // bounded(256) yields 0 to 255, each stored as one byte.
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}
}  // namespace

// Checks that a batch that converts nothing names each file with one plain reason, and that
// PlainReason turns tool messages into those reasons.
class PlainReasonsTest : public QObject {
    Q_OBJECT

private slots:
    void eachInputKindIsToldInOnePlainSentence_data();
    void eachInputKindIsToldInOnePlainSentence();
    void aFullDiskIsToldByTheFolderItHolds();
    void randomBytesNeverPassForASong();
    void toolLinesAreToldInPlainWords_data();
    void toolLinesAreToldInPlainWords();
};

void PlainReasonsTest::eachInputKindIsToldInOnePlainSentence_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");  // as the closing message lists it after the file
    // The "missing" kind has no branch below, so that input is simply never written.
    QTest::newRow("zero bytes") << "empty" << "empty file";
    QTest::newRow("random bytes") << "random" << "not an MP3 file";
    QTest::newRow("a text file") << "text" << "not an MP3 file";
    QTest::newRow("an MP3 cut off") << "cut" << "cut off after 1.9 s";
    QTest::newRow("a missing file") << "missing" << "file not found";
    QTest::newRow("a folder") << "folder" << "not a regular file but a folder";
    QTest::newRow("a named pipe") << "pipe" << "not a regular file but a named pipe";
}

void PlainReasonsTest::eachInputKindIsToldInOnePlainSentence()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    if (kind == QStringLiteral("empty")) {
        WriteFile(input, {});
    } else if (kind == QStringLiteral("random")) {
        WriteFile(input, RandomBytes(40000, 7));
    } else if (kind == QStringLiteral("text")) {
        WriteFile(input, "Shopping list: bread, milk, a new needle for the record player.\n");
    } else if (kind == QStringLiteral("cut")) {
        // Cut in the middle of a frame, as a download that broke off leaves it.
        MakeMp3(input, {QStringLiteral("4"), QStringLiteral("sine"), QStringLiteral("440")});
        // The whole file is read, then only its first 30000 bytes are written back over it.
        WriteFile(input, Contents(input).left(30000));
    } else if (kind == QStringLiteral("folder")) {
        // Making a folder at the input path itself puts a folder where the song should be.
        QVERIFY(QDir().mkpath(input));
    } else if (kind == QStringLiteral("pipe")) {
        // mkfifo makes no parent folders, so in is created first; mode 0600 limits the pipe to its
        // owner.
        QVERIFY(QDir().mkpath(environment.Path(QStringLiteral("in"))));
        QCOMPARE(mkfifo(QFile::encodeName(input).constData(), 0600), 0);
    }
    // Only bass is changed and the bit rate follows the input; the output folder is given with a
    // trailing separator.
    ListedControls controls;
    controls.bass = 4;
    controls.bitrate = QStringLiteral("Same bit rate as input file");
    controls.folder = environment.Path(QStringLiteral("out/"));
    controls.files = {input};
    // Exactly one closing message is expected: the count, the heading, and the file with its
    // reason.
    QCOMPARE(RunBatch(controls), QStringList{NoneConverted + NotConvertedHeading + ListedFile(input, reason)});
    // No result, whole or partial, may be left in the output folder.
    QCOMPARE(QDir(controls.folder).entryList(QDir::Files), QStringList());
}

void PlainReasonsTest::aFullDiskIsToldByTheFolderItHolds()
{
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    MakeMp3(input, {QStringLiteral("20"), QStringLiteral("sine"), QStringLiteral("440")});
    const QString out = environment.Path(QStringLiteral("out"));
    // Without a small disk mounted at out there is no way to fill it, so the test is skipped.
    const SmallDisk disk(out, 64);
    if (!disk.mounted())
        QSKIP("needs a tmpfs of its own");
    ListedControls controls;
    controls.bass = 4;
    // The reason names the folder with its trailing slash, so the folder is given with one as
    // well.
    controls.folder = out + u'/';
    controls.files = {input};
    QCOMPARE(RunBatch(controls),
             QStringList{NoneConverted + NotConvertedHeading
                         + ListedFile(input, QStringLiteral("no space left on the disk of ") + out + u'/')});
}

// Bytes that hold no song may still hold something that looks like a frame or two to sox's own
// reader, which reads MPEG audio not named .mp3; what it makes of them is far shorter than a song
// of that size, and is no result.
void PlainReasonsTest::randomBytesNeverPassForASong()
{
    TestEnvironment environment;
    ListedControls controls;
    controls.bass = 4;
    controls.folder = environment.Path(QStringLiteral("out/"));
    // Sixty seeds with sizes from 20700 bytes (seed 1) to 62000 bytes (seed 60), named .mp2 so
    // they reach the reader described above.
    for (quint32 seed = 1; seed <= 60; ++seed) {
        const QString input = environment.Path(QStringLiteral("in/noise%1.mp2").arg(seed));
        WriteFile(input, RandomBytes(20000 + 700 * seed, seed));
        controls.files.append(input);
    }
    QStringList expected;
    for (const QString& input : controls.files)
        expected.append(ListedFile(input, QStringLiteral("not an MP3 file")));
    // One closing message covers all sixty files, listed one per line in the order they were
    // given.
    QCOMPARE(RunBatch(controls, 2), QStringList{QStringLiteral("0 of 60 files were converted.\n\n")
                                                + NotConvertedHeading + expected.join(u'\n')});
    QCOMPARE(QDir(controls.folder).entryList(QDir::Files), QStringList());
}

void PlainReasonsTest::toolLinesAreToldInPlainWords_data()
{
    QTest::addColumn<QString>("reason");  // as the batch gives it
    QTest::addColumn<QString>("plain");
    // A can't-open-input line with nothing after its last colon reads as not an MP3.
    QTest::newRow("an input sox cannot read, cause left empty")
        << "formats: can't open input file `/m/a.mp3': " << "not an MP3 file";
    // The output named is a hidden work file; the reason names its folder, /media/stick/, not the
    // file.
    QTest::newRow("a full disk under the result")
        << "formats: can't open output file `/media/stick/.brevanto-work-1.mp3': No space left on device"
        << "no space left on the disk of /media/stick/";
    // The folder of the output path is named, with the disk's state given after it.
    QTest::newRow("a read-only disk") << "formats: can't open output file `/cd/a.mp3': Read-only file system"
                                      << "the result could not be saved in /cd/: the disk is read-only";
    QTest::newRow("an input gone") << "formats: can't open input file `/m/a.mp3': No such file or directory"
                                   << "file not found";
    QTest::newRow("an effect that failed") << "sox: effect bass failed" << "sox could not convert it";
    // The cause in brackets is dropped and the time is kept.
    QTest::newRow("damaged in the middle") << "damaged after 12.4 s (invalid frame)" << "damaged after 12.4 s";
    // A negative exit code reads as sox stopping before it was done.
    QTest::newRow("a crash") << "sox ended with exit code -1" << "sox stopped before it was done";
    // A reason that matches none of the tool patterns is passed through unchanged.
    QTest::newRow("plain already") << "it changed while it was being converted"
                                   << "it changed while it was being converted";
}

void PlainReasonsTest::toolLinesAreToldInPlainWords()
{
    QFETCH(QString, reason);
    QFETCH(QString, plain);
    // Compared directly on the text, with no batch or files involved.
    QCOMPARE(PlainReason(reason), plain);
}

QTEST_GUILESS_MAIN(PlainReasonsTest)
#include "tst_plain_reasons.moc"

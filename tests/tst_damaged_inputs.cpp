// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "frontend/PlainReason.h"
#include "mp3/Mp3AudioLength.h"

#include <QDir>
#include <QMap>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <array>

namespace {
// Each byte is replaced by another with probability `rate`, the same way for the same seed.
QByteArray FlipBytes(QByteArray bytes, double rate, quint32 seed)
{
    // The same seed gives the same random sequence, so each damaged file is the same on every run.
    QRandomGenerator random(seed);
    for (char& byte : bytes)
        if (random.generateDouble() < rate)
            byte = char(byte ^ char(1 + random.bounded(255)));
    return bytes;
}

QByteArray Zeroed(QByteArray bytes, qsizetype from, qsizetype count)
{
    // The zeroed range keeps the file's length.
    bytes.replace(from, count, QByteArray(count, '\0'));
    return bytes;
}

// An ID3v2.3 tag header that declares `size` bytes after it, written as the four size bytes
// given (normally seven bits each).
QByteArray Id3Header(std::array<uchar, 4> sizeBytes, char flags = 0)
{
    // "ID3", version bytes 3 and 0, then the flags byte and four size bytes: ten bytes in all.
    QByteArray header("ID3\x03\x00", 5);
    header.append(flags);
    for (const uchar byte : sizeBytes)
        header.append(char(byte));
    return header;
}

std::array<uchar, 4> SyncSafe(quint32 size)
{
    // Splits the low 28 bits into four 7-bit groups, highest first. For 200 this gives {0, 0, 1,
    // 72}, as 200 = 1 * 128 + 72.
    return {uchar(size >> 21 & 0x7F), uchar(size >> 14 & 0x7F), uchar(size >> 7 & 0x7F), uchar(size & 0x7F)};
}

// A tag with one title frame.
QByteArray TitleTag()
{
    // A ten-byte frame header declaring six bytes of content, a zero byte and the five letters of
    // "Title"; the tag header then declares the frame's 16 bytes.
    const QByteArray frame = QByteArray("TIT2\x00\x00\x00\x06\x00\x00\x00", 11) + "Title";
    return Id3Header(SyncSafe(quint32(frame.size()))) + frame;
}

QByteArray SoxMade(const TestEnvironment& environment, const QString& name, const QStringList& format)
{
    const QString path = environment.Path(QStringLiteral("made/") + name);
    // Makes one second of a 300 Hz sine; the format arguments before the path set rate, channels
    // and, for the 8-bit file, sample size.
    RunTool(QStringLiteral("sox"), QStringList{QStringLiteral("-n")} + format
                                       + QStringList{path, QStringLiteral("synth"), QStringLiteral("1"),
                                                     QStringLiteral("sine"), QStringLiteral("300")});
    return Contents(path);
}

// The 58 damaged files, by name, all made from one short MP3 and two files of other formats.
QMap<QString, QByteArray> DamagedFiles(const TestEnvironment& environment)
{
    const QString sound = environment.Path(QStringLiteral("made/sound.mp3"));
    MakeMp3(sound, {QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("440")});
    const QByteArray mp3 = Contents(sound);
    const qsizetype size = mp3.size();
    QMap<QString, QByteArray> files;
    // Five rates times seeds 1 to 7 make 35 flipped files; with 8 cut, 3 zeroed, 4 bad tag
    // headers, 3 bare tags, 3 sox files and 2 tiny ones the total is 58.
    const std::array<double, 5> rates{0.0001, 0.001, 0.01, 0.05, 0.25};
    for (qsizetype rate = 0; rate < qsizetype(rates.size()); ++rate)
        for (quint32 seed = 1; seed <= 7; ++seed)
            files[QStringLiteral("flip-%1-%2.mp3").arg(rates[rate]).arg(seed)] =
                FlipBytes(mp3, rates[rate], seed + 100 * quint32(rate));
    // Names are keyed by length, so two equal lengths would collapse into one map entry and the
    // count of 58 checked later would fail.
    for (const qsizetype kept : {qsizetype(4), qsizetype(417), size / 8, size / 4, size / 2, size * 3 / 4,
                                 size * 7 / 8, size - 1})
        files[QStringLiteral("cut-%1.mp3").arg(kept)] = mp3.left(kept);
    files[QStringLiteral("zeroed-middle-third.mp3")] = Zeroed(mp3, size / 3, size / 3);
    files[QStringLiteral("zeroed-middle-kilobyte.mp3")] = Zeroed(mp3, size / 2, 1024);
    files[QStringLiteral("zeroed-after-first-frame.mp3")] = Zeroed(mp3, 417, size - 417);
    // 0x0FFFFFFF is the largest size four 7-bit groups can hold, far more than the file has.
    files[QStringLiteral("id3-largest-size.mp3")] = Id3Header(SyncSafe(0x0FFFFFFF)) + mp3;
    // Declares one byte more than the whole MP3 that follows the header.
    files[QStringLiteral("id3-one-past-the-end.mp3")] = Id3Header(SyncSafe(quint32(size) + 1)) + mp3;
    // Every size byte has its high bit set, which a sync-safe size never has.
    files[QStringLiteral("id3-size-not-sync-safe.mp3")] = Id3Header({0xFF, 0xFF, 0xFF, 0xFF}) + mp3;
    files[QStringLiteral("id3-footer-without-tag.mp3")] = Id3Header(SyncSafe(0), 0x10) + mp3;
    files[QStringLiteral("bare-id3v2-tag.mp3")] = TitleTag();
    // "TAG" and 125 bytes make 128 bytes.
    files[QStringLiteral("bare-id3v1-tag.mp3")] = "TAG" + QByteArray(125, 'x');
    files[QStringLiteral("bare-id3v2-header.mp3")] = Id3Header(SyncSafe(0));
    files[QStringLiteral("wav-16-bit.mp3")] =
        SoxMade(environment, QStringLiteral("stereo.wav"), {QStringLiteral("-r"), QStringLiteral("44100"),
                                                            QStringLiteral("-c"), QStringLiteral("2")});
    files[QStringLiteral("wav-8-bit.mp3")] =
        SoxMade(environment, QStringLiteral("mono.wav"),
                {QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-c"), QStringLiteral("1"),
                 QStringLiteral("-b"), QStringLiteral("8")});
    files[QStringLiteral("flac.mp3")] =
        SoxMade(environment, QStringLiteral("sound.flac"), {QStringLiteral("-r"), QStringLiteral("44100"),
                                                            QStringLiteral("-c"), QStringLiteral("2")});
    files[QStringLiteral("empty.mp3")] = QByteArray();
    files[QStringLiteral("one-byte.mp3")] = QByteArray(1, char(0xFF));
    return files;
}

// What the batch said about each file: why it failed, or nothing.
struct FailureRecord {
    // Reasons are keyed by input path; files absent from the map were converted.
    QMap<QString, QString> failures;
    // Counts every outcome, failed or not, so a file that never finishes shows up as a lower
    // count.
    int finished = 0;
    void FileFinished(const QString& inputPath, const FileOutcome& outcome)
    {
        ++finished;
        if (outcome.kind == FileOutcome::Kind::Failed)
            failures[inputPath] = outcome.reason;
    }
};

// How long sox says the audio at `path` lasts; 0 when it cannot read it.
double SoxSeconds(const QString& path)
{
    QString output;
    // sox --i -D prints the length in seconds; a non-zero exit yields 0, which fails the length
    // check.
    return RunTool(QStringLiteral("sox"), {QStringLiteral("--i"), QStringLiteral("-D"), path}, &output) == 0
               ? output.trimmed().toDouble()
               : 0;
}
}  // namespace

class DamagedInputsTest : public QObject {
    Q_OBJECT

private slots:
    void everyDamagedFileIsConvertedOrListedAndNoneIsLost();
};

void DamagedInputsTest::everyDamagedFileIsConvertedOrListedAndNoneIsLost()
{
    TestEnvironment environment;
    const QMap<QString, QByteArray> damaged = DamagedFiles(environment);
    // Confirms no two generated names collided.
    QCOMPARE(damaged.size(), 58);
    const QString folder = environment.Path(QStringLiteral("in/"));
    ListedControls controls;
    controls.bass = 3;
    controls.bitrate = QStringLiteral("Same bit rate as input file");
    // With saveToFolder off, the checks below expect each converted file to be rewritten in place
    // and nothing else left in the folder.
    controls.saveToFolder = false;
    for (auto file = damaged.begin(); file != damaged.end(); ++file) {
        WriteFile(folder + file.key(), file.value());
        controls.files.append(folder + file.key());
    }

    FailureRecord progress;
    ScriptedDialogs dialogs;
    // Runs as many files at once as the machine has ideal threads.
    BatchJob job(controls.Request(QThread::idealThreadCount()));
    QObject::connect(&job, &BatchJob::fileFinished, [&progress](int, const QString& inputPath, const FileOutcome& outcome) {
        progress.FileFinished(inputPath, outcome);
    });
    RunToEnd(job, dialogs);

    QCOMPARE(progress.finished, 58);
    // Hidden entries are listed too, so a leftover dot file would fail the comparison with the
    // original names.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    // QMap keys come out sorted, matching the sorted listing.
    QCOMPARE(left, QStringList(damaged.keys()));
    // The last message shown is the closing one, which lists the failures.
    const QString closing = dialogs.MessageTexts().constLast();
    for (auto file = damaged.begin(); file != damaged.end(); ++file) {
        const QString path = folder + file.key();
        if (progress.failures.contains(path)) {
            // A failed input must be left byte for byte as it was written.
            QVERIFY2(Contents(path) == file.value(), qPrintable(file.key()));
            // Each failed file is named with its reason, in plain words.
            QVERIFY2(closing.contains(ListedFile(path, PlainReason(progress.failures.value(path)))),
                     qPrintable(file.key()));
            qInfo("%s: %s", qPrintable(file.key()), qPrintable(progress.failures.value(path)));
        } else {
            QVERIFY2(Contents(path) != file.value(), qPrintable(file.key()));
            // A converted file must have changed and have a positive length both by
            // Mp3AudioSeconds and by sox.
            QVERIFY2(Mp3AudioSeconds(path).value_or(0) > 0 && SoxSeconds(path) > 0, qPrintable(file.key()));
        }
    }
}

QTEST_GUILESS_MAIN(DamagedInputsTest)
#include "tst_damaged_inputs.moc"

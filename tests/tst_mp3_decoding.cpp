// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <cstring>

namespace {
// Samples per channel in one Layer III frame at the rates used here.
constexpr int FrameSamples = 1152;
// Samples of each song: not a whole number of frames.
constexpr qint64 SongSamples = 100001;

// The samples of `path` as mpg123 decodes it, gapless and unclamped, channels interleaved.
QList<float> Mpg123Samples(const QString& path)
{
    QProcess mpg123;
    // -e f32 asks for 32-bit float samples and -s writes them to standard output, which is read
    // whole once the process ends.
    mpg123.start(QStringLiteral("mpg123"), {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("f32"),
                                            QStringLiteral("-s"), path});
    // A decode that takes more than a minute stops the whole test run, not only the current test.
    if (!mpg123.waitForFinished(60000))
        qFatal("mpg123 did not decode %s", qPrintable(path));
    const QByteArray bytes = mpg123.readAllStandardOutput();
    // The count is rounded down to whole floats, and the bytes are taken as they come, in the
    // machine's byte order.
    QList<float> samples(bytes.size() / qsizetype(sizeof(float)));
    std::memcpy(samples.data(), bytes.constData(), size_t(samples.size()) * sizeof(float));
    return samples;
}

void WriteSamples(const QString& path, const QList<float>& samples)
{
    // Raw floats with no header, the layout that WithEffects describes to sox with its raw
    // options.
    WriteFile(path, QByteArray(reinterpret_cast<const char*>(samples.constData()),
                               samples.size() * qsizetype(sizeof(float))));
}

QList<float> ReadSamples(const QString& path)
{
    const QByteArray bytes = Contents(path);
    // As in Mpg123Samples: whole floats only, bytes taken in the machine's order.
    QList<float> samples(bytes.size() / qsizetype(sizeof(float)));
    std::memcpy(samples.data(), bytes.constData(), size_t(samples.size()) * sizeof(float));
    return samples;
}

// `samples` through sox's `effects` in floating point, with room above full scale: the
// conversion as it should sound before it is encoded.
QList<float> WithEffects(const TestEnvironment& env, const QList<float>& samples, int rate, int channels,
                         const QStringList& effects)
{
    // Dividing by 4 keeps a boost and the song's overs within range while they pass through sox;
    // e.g. a sample of 1.2 goes in as 0.3 and, if the effect takes it to 0.35, comes back as 1.4.
    constexpr float Room = 4;
    QList<float> quiet = samples;
    for (float& sample : quiet)
        sample /= Room;
    WriteSamples(env.Path(QStringLiteral("reference-in.f32")), quiet);
    // The same raw description goes in front of both the input and the output file, since raw
    // files carry no rate or channel count.
    const QStringList raw{QStringLiteral("-t"), QStringLiteral("f32"), QStringLiteral("-r"), QString::number(rate),
                          QStringLiteral("-c"), QString::number(channels)};
    QString output;
    if (RunTool(QStringLiteral("sox"), raw + QStringList{env.Path(QStringLiteral("reference-in.f32"))} + raw
                                           + QStringList{env.Path(QStringLiteral("reference.f32"))} + effects,
                &output)
        != 0)
        qFatal("sox could not make the reference: %s", qPrintable(output));
    // Multiplying back by Room undoes the division, so the reference is at the song's own level.
    QList<float> reference = ReadSamples(env.Path(QStringLiteral("reference.f32")));
    for (float& sample : reference)
        sample *= Room;
    return reference;
}

// How closely `signal` follows `reference` at the samples `at`: the reference's energy over that
// of the difference, in dB, at the gain that fits the two best over their whole length (the
// result is scaled down where the change would raise it above full scale).
double MatchDb(const QList<float>& reference, const QList<float>& signal, const QList<qsizetype>& at)
{
    double cross = 0;
    double energy = 0;
    // Only the samples that both lists hold enter the fit.
    for (qsizetype i = 0; i < std::min(reference.size(), signal.size()); ++i) {
        cross += double(reference[i]) * signal[i];
        energy += double(reference[i]) * reference[i];
    }
    // The least-squares gain, the factor that brings the reference closest to the signal; a silent
    // reference keeps 1, so nothing is divided by zero. E.g. a signal at exactly half the
    // reference gives 0.5 and then no error.
    const double gain = energy > 0 ? cross / energy : 1;
    double wanted = 0;
    double error = 0;
    for (const qsizetype i : at) {
        // value() gives 0 past a list's end, so an index beyond either list counts as silence
        // instead of failing.
        const double expected = gain * reference.value(i);
        wanted += expected * expected;
        error += (signal.value(i) - expected) * (signal.value(i) - expected);
    }
    // The floor of 1e-20 turns an exact match into a large finite figure instead of infinity; e.g.
    // an error at one hundredth of the wanted energy gives 20 dB.
    return 10 * std::log10(wanted / std::max(error, 1e-20));
}

// The indices from `from` up to but not including `to`, e.g. Span(2, 5) gives 2, 3, 4; empty when
// `to` is not past `from`.
QList<qsizetype> Span(qsizetype from, qsizetype to)
{
    QList<qsizetype> span;
    for (qsizetype i = from; i < to; ++i)
        span.append(i);
    return span;
}

// A 16-bit WAV of exactly `samples` samples per channel: the `s` suffix gives sox a length in
// samples, not seconds, and `synth` names the generator and its settings.
QString MakeWav(const TestEnvironment& env, int rate, int channels, qint64 samples, const QStringList& synth)
{
    // Always the same path, so each call replaces the last song.
    const QString path = env.Path(QStringLiteral("made/song.wav"));
    QString output;
    // Repeatable (-R): sox's noise and dither are otherwise new each run, and whether a free-format
    // stream's frames can be told apart depends on the bytes they hold.
    if (RunTool(QStringLiteral("sox"), QStringList{QStringLiteral("-R"), QStringLiteral("-r"), QString::number(rate), QStringLiteral("-c"),
                                                   QString::number(channels), QStringLiteral("-n"),
                                                   QStringLiteral("-b"), QStringLiteral("16"), path,
                                                   QStringLiteral("synth"), QString::number(samples) + u's'}
                                           + synth,
                &output)
        != 0)
        qFatal("sox could not make the song: %s", qPrintable(output));
    return path;
}

// The encoder's MP3 of `wav`, which ends right after its last frame (no ID3v1 tag).
QString Encode(const TestEnvironment& env, const QString& wav, const QStringList& options)
{
    // Always in/song.mp3, so Convert's result for it is out/song.mp3.
    const QString path = env.Path(QStringLiteral("in/song.mp3"));
    QString output;
    if (RunTool(QStringLiteral("lame"), QStringList{QStringLiteral("--quiet")} + options + QStringList{wav, path},
                &output)
        != 0)
        qFatal("lame could not encode the song: %s", qPrintable(output));
    return path;
}

ListedControls Choices(const TestEnvironment& env, const QString& input, int bass, int treble,
                       const QString& bitrate = QStringLiteral("128 kbps"))
{
    ListedControls controls;
    controls.bass = bass;
    controls.treble = treble;
    controls.bitrate = bitrate;
    // The trailing slash matters: Convert forms the result's path by appending the file name to
    // this folder.
    controls.folder = env.Path(QStringLiteral("out/"));
    controls.files = {input};
    return controls;
}

QString Convert(const TestEnvironment& env, const QString& input, int bass, int treble,
                const QString& bitrate = QStringLiteral("128 kbps"))
{
    const QStringList messages = RunBatch(Choices(env, input, bass, treble, bitrate));
    // Any report other than a lone Done. stops the whole run, since the tests that use Convert
    // need its output file.
    if (messages != QStringList{QStringLiteral("Done.")})
        qFatal("the batch said: %s", qPrintable(messages.join(u'\n')));
    return env.Path(QStringLiteral("out/")) + FileNameOfPath(input);
}

QByteArray LittleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    // Least significant byte first, e.g. 0x12345678 gives 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (8 * i));
    return bytes;
}

QByteArray SyncSafe(quint32 size)
{
    QByteArray bytes;
    // Seven bits per byte, top bit always clear, most significant first; e.g. 200 gives 00 00 01
    // 48.
    for (const int shift : {21, 14, 7, 0})
        bytes.append(char(size >> shift & 0x7F));
    return bytes;
}

// An APEv2 tag with its header, holding a title.
QByteArray ApeTag()
{
    // One item: the length of its value (4, for Song), its flags, its key ended by a zero byte,
    // then the value.
    const QByteArray item = LittleEndian32(4) + LittleEndian32(0) + QByteArray("Title\0", 6) + "Song";
    const auto frame = [&](quint32 flags) {
        // Each frame built here is 8 + 4 × 4 + 8 = 32 bytes; the size field counts the item and
        // one such frame, and the two frames differ only in their flags.
        return QByteArray("APETAGEX") + LittleEndian32(2000) + LittleEndian32(quint32(item.size() + 32))
               + LittleEndian32(1) + LittleEndian32(flags) + QByteArray(8, '\0');
    };
    return frame(0xA0000000) + item + frame(0x80000000);
}

QByteArray Lyrics3v2Tag()
{
    // Each field is a three-letter name, a five-digit length and that many bytes: Words and more
    // is 14 bytes, hence 00014.
    const QByteArray body = QByteArray("LYRICSBEGIN") + "IND0000210" + "LYR00014Words and more";
    // The six digits give the body's size, 11 + 10 + 22 = 43 bytes, written as 000043.
    return body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
}

// An ID3v2.4 tag with a footer, as a tag appended after the audio is written.
QByteArray AppendedId3v2Tag()
{
    // A title frame: its name, its size (5, the bytes after the two zero flag bytes), then the
    // text.
    const QByteArray frame = QByteArray("TIT2") + SyncSafe(5) + QByteArray(2, '\0') + QByteArray("\x03Song", 5);
    // A 10-byte header and a 10-byte footer, each giving the size of the frame between them: 4 + 4
    // + 2 + 5 = 15 bytes.
    return QByteArray("ID3\x04\x00\x10", 6) + SyncSafe(quint32(frame.size())) + frame + QByteArray("3DI\x04\x00\x10", 6)
           + SyncSafe(quint32(frame.size()));
}

QByteArray Id3v1Tag()
{
    // 3 + 125 = 128 bytes, with the title at the front padded with zero bytes.
    return QByteArray("TAG") + QByteArray("Song").leftJustified(125, '\0');
}

QString Failure(const QString& path, const QString& reason)
{
    // The batch's whole report when its one file is not converted, for `reason`.
    return QStringLiteral("0 of 1 file was converted.\n\n") + NotConvertedHeading + ListedFile(path, reason);
}
}  // namespace

class Mp3DecodingTest : public QObject {
    Q_OBJECT

private slots:
    void theLastFrameIsConverted_data();
    void theLastFrameIsConverted();
    void theResultHoldsExactlyTheSong_data();
    void theResultHoldsExactlyTheSong();
    void aFileThatIsNotWholeFailsWithAPlainReason_data();
    void aFileThatIsNotWholeFailsWithAPlainReason();
    void aVbriFrameIsReadNotPlayed();
    void peaksAboveFullScaleSurviveALoweredChange();
    void aSegmentFromAnySampleIsTheSongsOwn_data();
    void aSegmentFromAnySampleIsTheSongsOwn();
};

void Mp3DecodingTest::theLastFrameIsConverted_data()
{
    QTest::addColumn<QStringList>("synth");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QStringList>("encoding");
    const QStringList noise{QStringLiteral("whitenoise"), QStringLiteral("vol"), QStringLiteral("0.4")};
    const QStringList tones{QStringLiteral("pluck"), QStringLiteral("220"), QStringLiteral("pluck"),
                            QStringLiteral("330")};
    const QStringList cbr{QStringLiteral("-b"), QStringLiteral("128")};
    const QStringList vbr{QStringLiteral("-V"), QStringLiteral("4")};
    QTest::newRow("noise, 44.1 kHz stereo, constant bit rate") << noise << 44100 << 2 << cbr;
    QTest::newRow("noise, 48 kHz mono, variable bit rate") << noise << 48000 << 1 << vbr;
    QTest::newRow("tones, 44.1 kHz mono, variable bit rate") << tones << 44100 << 1 << vbr;
    QTest::newRow("tones, 48 kHz stereo, constant bit rate") << tones << 48000 << 2 << cbr;
}

void Mp3DecodingTest::theLastFrameIsConverted()
{
    QFETCH(QStringList, synth);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(QStringList, encoding);
    TestEnvironment env;
    // 100001 samples fill 86 frames (86 × 1152 = 99072) and 929 samples of an 87th, so the last
    // frame is only partly song.
    const QString input = Encode(env, MakeWav(env, rate, channels, SongSamples, synth), encoding);
    const QList<float> result = Mpg123Samples(Convert(env, input, 6, -3));

    // Exactly the song's length: no encoder padding left in and no samples lost at the end.
    QCOMPARE(result.size(), SongSamples * channels);
    // The reference applies the same change to the input's own decoded samples, so only the
    // conversion's losses count against the result.
    const QList<float> reference =
        WithEffects(env, Mpg123Samples(input), rate, channels,
                    {QStringLiteral("bass"), QStringLiteral("+6"), QStringLiteral("treble"), QStringLiteral("-3")});
    const double whole = MatchDb(reference, result, Span(0, result.size()));
    // The last FrameSamples × channels values, one frame's worth, e.g. the last 2304 for stereo.
    const double end = MatchDb(reference, result, Span(result.size() - FrameSamples * channels, result.size()));
    QVERIFY2(whole > 6, qPrintable(QStringLiteral("%1 dB").arg(whole)));
    // The end may fall short of the whole by at most 3 dB; a silent last frame would score 0 dB,
    // its error equal to the wanted energy.
    QVERIFY2(end > whole - 3, qPrintable(QStringLiteral("the last frame %1 dB, the whole %2 dB").arg(end).arg(whole)));
}

void Mp3DecodingTest::theResultHoldsExactlyTheSong_data()
{
    QTest::addColumn<QByteArray>("after");  // what follows the audio
    QTest::addColumn<qint64>("samples");
    QTest::addColumn<QStringList>("encoding");
    const QStringList cbr{QStringLiteral("-b"), QStringLiteral("128")};
    // Each row appends its tags after the last frame; none of them may be decoded into the result.
    QTest::newRow("APEv2") << ApeTag() << SongSamples << cbr;
    QTest::newRow("APEv2, ID3v1") << ApeTag() + Id3v1Tag() << SongSamples << cbr;
    QTest::newRow("APEv2 and Lyrics3v2") << ApeTag() + Lyrics3v2Tag() << SongSamples << cbr;
    QTest::newRow("APEv2 and Lyrics3v2, ID3v1") << ApeTag() + Lyrics3v2Tag() + Id3v1Tag() << SongSamples << cbr;
    QTest::newRow("ID3v2 appended") << AppendedId3v2Tag() << SongSamples << cbr;
    QTest::newRow("ID3v2 appended, ID3v1") << AppendedId3v2Tag() + Id3v1Tag() << SongSamples << cbr;
    QTest::newRow("free format, whose frames give no length")
        << QByteArray() << SongSamples << QStringList{QStringLiteral("--freeformat"), QStringLiteral("-b"), QStringLiteral("400")};
    QTest::newRow("a tiny file at a variable bit rate")
        << QByteArray() << qint64(229) << QStringList{QStringLiteral("-V"), QStringLiteral("2")};
}

void Mp3DecodingTest::theResultHoldsExactlyTheSong()
{
    QFETCH(QByteArray, after);
    QFETCH(qint64, samples);
    QFETCH(QStringList, encoding);
    TestEnvironment env;
    const QString input =
        Encode(env, MakeWav(env, 44100, 2, samples, {QStringLiteral("sine"), QStringLiteral("300-2000")}), encoding);
    // The tags follow the audio the encoder wrote, with nothing in between.
    WriteFile(input, Contents(input) + after);

    const QStringList messages = RunBatch(Choices(env, input, 6, 0));
    // The length check after the conversion walks frames by their length, which free format
    // leaves open.
    const QString unchecked = QStringLiteral("1 of 1 file was converted, 1 of them with a problem.\n\n") + WithProblemHeading
                              + ListedFile(input, QStringLiteral("it is not MP3 audio, whatever its name says, so the "
                                                                 "result could not be checked against it"));
    // The free-format row still converts, but the check that follows cannot measure its input, so
    // it is reported as a problem instead of Done.
    QCOMPARE(messages, QStringList{encoding.contains(QStringLiteral("--freeformat")) ? unchecked : QStringLiteral("Done.")});
    // Stereo, so twice the song's sample count: exactly as many values as were synthesized.
    QCOMPARE(Mpg123Samples(env.Path(QStringLiteral("out/song.mp3"))).size(), samples * 2);
}

void Mp3DecodingTest::aFileThatIsNotWholeFailsWithAPlainReason_data()
{
    // 128 kbps at 48 kHz: every frame, the info frame too, is 384 bytes.
    constexpr int FrameBytes = 384;
    QTest::addColumn<qsizetype>("keep");  // bytes of the song kept; -1 for all of them
    QTest::addColumn<QByteArray>("before");  // bytes in front of what is kept
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << qsizetype(0) << QByteArray() << QStringLiteral("empty file");
    // 51 frames are the info frame and 50 of audio, 50 × 1152 = 57600 samples, which is 1.2 s at
    // 48 kHz; the extra 100 bytes of a cut frame add nothing.
    QTest::newRow("cut inside a frame") << qsizetype(FrameBytes * 51 + 100) << QByteArray()
                                        << QStringLiteral("cut off after 1.2 s");
    // Here the audio ends on a frame boundary, so only the info frame's count shows that frames
    // are missing.
    QTest::newRow("cut after a frame, short of the frames its info frame counts")
        << qsizetype(FrameBytes * 51) << QByteArray() << QStringLiteral("cut off after 1.2 s");
    const QByteArray frame = QByteArray("TIT2") + SyncSafe(5) + QByteArray(2, '\0') + QByteArray("\x03Song", 5);
    // A well-formed ID3v2 tag with nothing after it still does not make an MP3.
    QTest::newRow("a tag and no audio") << qsizetype(0)
                                        << QByteArray("ID3\x04\x00\x00", 6) + SyncSafe(quint32(frame.size())) + frame
                                        << QStringLiteral("not an MP3 file");
    QTest::newRow("text") << qsizetype(0) << QByteArray("just some notes\n") << QStringLiteral("not an MP3 file");
}

void Mp3DecodingTest::aFileThatIsNotWholeFailsWithAPlainReason()
{
    QFETCH(qsizetype, keep);
    QFETCH(QByteArray, before);
    QFETCH(QString, reason);
    TestEnvironment env;
    const QString song = Encode(env, MakeWav(env, 48000, 2, 96000, {QStringLiteral("sine"), QStringLiteral("440")}),
                                {QStringLiteral("-b"), QStringLiteral("128")});
    const QString input = env.Path(QStringLiteral("in/damaged.mp3"));
    // A keep of 0 leaves only `before`, so the empty row writes an empty file.
    WriteFile(input, before + Contents(song).left(keep));

    QCOMPARE(RunBatch(Choices(env, input, 6, 0)), QStringList{Failure(input, reason)});
    // After a failure no file, hidden ones included, may be left in the output folder.
    QCOMPARE(QDir(env.Path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void Mp3DecodingTest::aVbriFrameIsReadNotPlayed()
{
    TestEnvironment env;
    // At 128 kbps and 48 kHz every frame is 384 bytes; "-t" leaves the encoder's own info frame out.
    constexpr int FrameBytes = 384;
    const QString input = Encode(env, MakeWav(env, 48000, 2, 96000, {QStringLiteral("sine"), QStringLiteral("440")}),
                                 {QStringLiteral("-t"), QStringLiteral("-b"), QStringLiteral("128")});
    const QByteArray audio = Contents(input);
    // The interleaved sample count of the song without any VBRI frame, the number the result must
    // match.
    const qint64 samples = Mpg123Samples(input).size();
    // The frame another encoder writes in front: the first frame's header, then "VBRI" with its
    // version, delay, quality, the file's bytes and its frames, and an empty table.
    QByteArray vbri(FrameBytes, '\0');
    // The header copied from the song's first frame gives the VBRI frame the same size, 384 bytes,
    // and the same sample rate as the rest.
    vbri.replace(0, 4, audio.left(4));
    // Most significant byte first, e.g. bigEndian(75, 2) gives 00 4B.
    const auto bigEndian = [](quint32 value, int bytes) {
        QByteArray field;
        for (int i = bytes - 1; i >= 0; --i)
            field.append(char(value >> (8 * i)));
        return field;
    };
    // The byte count includes the VBRI frame itself; the frame count, audio.size() / 384, counts
    // only the song's own frames.
    const QByteArray fields = QByteArray("VBRI") + bigEndian(1, 2) + bigEndian(0, 2) + bigEndian(75, 2)
                              + bigEndian(quint32(audio.size() + FrameBytes), 4)
                              + bigEndian(quint32(audio.size() / FrameBytes), 4) + bigEndian(0, 2) + bigEndian(1, 2)
                              + bigEndian(2, 2) + bigEndian(1, 2);
    vbri.replace(36, fields.size(), fields);
    // An ID3v1 tag after the audio, so that every decoder reads the last frame.
    WriteFile(input, vbri + audio + Id3v1Tag());

    // A VBRI frame decoded as audio would add a frame of samples to the count.
    QCOMPARE(Mpg123Samples(Convert(env, input, 6, 0)).size(), samples);
}

void Mp3DecodingTest::peaksAboveFullScaleSurviveALoweredChange()
{
    TestEnvironment env;
    // A master limited hard at full scale decodes with peaks above it.
    const QString input = Encode(env,
                                 MakeWav(env, 44100, 2, 132300,
                                         {QStringLiteral("pinknoise"), QStringLiteral("vol"), QStringLiteral("2.5")}),
                                 {QStringLiteral("-b"), QStringLiteral("320")});
    const QList<float> decoded = Mpg123Samples(input);
    QList<qsizetype> overs;
    for (qsizetype i = 0; i < decoded.size(); ++i)
        if (std::abs(decoded[i]) > 1)
            overs.append(i);
    // More than 100 samples above 1.0 are required, so that the overs form a set large enough to
    // measure at.
    QVERIFY2(overs.size() > 100, qPrintable(QStringLiteral("%1 samples above full scale").arg(overs.size())));

    // Bass -3 and treble -10 lower the level, so the overs can come out intact only if the
    // conversion kept them through the change.
    const QList<float> result = Mpg123Samples(Convert(env, input, -3, -10, QStringLiteral("320 kbps")));
    // The reference starts from the decoded floats, overs and all, not from the WAV.
    const QList<float> reference =
        WithEffects(env, decoded, 44100, 2,
                    {QStringLiteral("bass"), QStringLiteral("-3"), QStringLiteral("treble"), QStringLiteral("-10")});
    QCOMPARE(result.size(), reference.size());
    // The result follows the reference at the overs within the coding noise, which at 320 kbps stays about 29 dB
    // below the song, and better than over the whole song, since they are its loudest samples.
    // Flattened overs stay 21 to 25 dB from it.
    const double atOvers = MatchDb(reference, result, overs);
    const double whole = MatchDb(reference, result, Span(0, result.size()));
    QVERIFY2(atOvers > whole && atOvers > 30,
             qPrintable(QStringLiteral("%1 dB at the overs, %2 dB over the whole song").arg(atOvers).arg(whole)));
}

void Mp3DecodingTest::aSegmentFromAnySampleIsTheSongsOwn_data()
{
    QTest::addColumn<QStringList>("encoding");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    const QStringList cbr{QStringLiteral("-b"), QStringLiteral("128")};
    const QStringList vbr{QStringLiteral("-V"), QStringLiteral("4")};
    // 40333 is 13 samples into frame 35 (35 × 1152 = 40320), so the decoder must start inside a
    // frame.
    QTest::newRow("inside a frame, constant bit rate") << cbr << qint64(40000 + 333) << qint64(20000);
    QTest::newRow("inside a frame, variable bit rate") << vbr << qint64(40000 + 333) << qint64(20000);
    QTest::newRow("the first samples") << vbr << qint64(0) << qint64(FrameSamples);
    // Starting 500 samples before the end, a 4000-sample request can give only 500; mid() cuts the
    // expected slice the same way, so the decoder must stop at the song's end, not at the end of
    // its last frame.
    QTest::newRow("past the end, cut at it") << cbr << SongSamples - 500 << qint64(4000);
}

void Mp3DecodingTest::aSegmentFromAnySampleIsTheSongsOwn()
{
    QFETCH(QStringList, encoding);
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    TestEnvironment env;
    const QString input =
        Encode(env, MakeWav(env, 44100, 2, SongSamples, {QStringLiteral("pluck"), QStringLiteral("220")}), encoding);
    QProcess decoder;
    // The program's own decoder, asked for stereo at 44100 Hz from sample `start` for `length`
    // samples per channel; its float output is read raw from standard output.
    decoder.start(QStringLiteral(BREVANTO_PROGRAM_DIR "/brevanto-mp3-decode"),
                  {QStringLiteral("--rate"), QStringLiteral("44100"), QStringLiteral("--channels"), QStringLiteral("2"),
                   QStringLiteral("--scale"), QStringLiteral("1"), QStringLiteral("--start"), QString::number(start),
                   QStringLiteral("--length"), QString::number(length), input});
    QVERIFY(decoder.waitForFinished(30000));
    QCOMPARE(decoder.exitCode(), 0);
    const QByteArray bytes = decoder.readAllStandardOutput();
    QList<float> segment(bytes.size() / qsizetype(sizeof(float)));
    std::memcpy(segment.data(), bytes.constData(), size_t(segment.size()) * sizeof(float));

    const QList<float> whole = Mpg123Samples(input);
    // Start and length count samples per channel, while the list interleaves two channels, hence
    // the doubling.
    const QList<float> expected = whole.mid(start * 2, length * 2);
    QCOMPARE(segment.size(), expected.size());
    double worst = 0;
    for (qsizetype i = 0; i < segment.size(); ++i)
        worst = std::max(worst, double(std::abs(segment[i] - expected[i])));
    // Every value must be within 1e-4 of mpg123's.
    QVERIFY2(worst < 1e-4, qPrintable(QStringLiteral("off by %1").arg(worst)));
}

QTEST_GUILESS_MAIN(Mp3DecodingTest)
#include "tst_mp3_decoding.moc"

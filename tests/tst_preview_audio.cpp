// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioCompare.h"
#include "CliProcess.h"
#include "SoundServer.h"
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "preview/AudioOutput.h"
#include "preview/Preview.h"
#include "tags/TrackLoudness.h"

#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>
#include <cstring>

namespace {
constexpr int Rate = 44100;
constexpr double StartSeconds = 5;
// A tenth of a second of the recording is matched against the references at a time.
constexpr qsizetype Window = Rate / 10;

struct Song {
    QString path;
    QList<float> original;  // both channels mixed to one, as mpg123's own decoder and ffmpeg's give it
};

// Twenty seconds of pink noise with a slow tone in it: no two moments alike, so where a piece of
// the recording comes from is never in doubt.
Song MakeSong(const TestEnvironment& env)
{
    Song song{env.Path(QStringLiteral("music/song.mp3")), {}};
    MakeMp3(song.path, {QStringLiteral("20"), QStringLiteral("pinknoise"), QStringLiteral("sine"), QStringLiteral("60-900"),
                        QStringLiteral("vol"), QStringLiteral("0.3")},
            192);
    song.original = FfmpegDecodedSamples(song.path);
    return song;
}

// `samples` through sox's bass and treble, with room above full scale.
QList<float> Changed(const TestEnvironment& env, const QList<float>& samples, int bass, int treble)
{
    const QString in = env.Path(QStringLiteral("reference-in.f32"));
    const QString out = env.Path(QStringLiteral("reference-out.f32"));
    WriteFile(in, QByteArray(reinterpret_cast<const char*>(samples.constData()), samples.size() * qsizetype(sizeof(float))));
    const QStringList raw{QStringLiteral("-t"), QStringLiteral("f32"), QStringLiteral("-r"), QString::number(Rate),
                          QStringLiteral("-c"), QStringLiteral("1")};
    QString output;
    if (RunTool(QStringLiteral("sox"), raw + QStringList{in} + raw
                                           + QStringList{out, QStringLiteral("vol"), QStringLiteral("0.25"),
                                                         QStringLiteral("bass"), QString::number(bass),
                                                         QStringLiteral("treble"), QString::number(treble)},
                &output)
        != 0)
        qFatal("sox could not make the reference: %s", qPrintable(output));
    const QByteArray bytes = Contents(out);
    QList<float> changed(bytes.size() / qsizetype(sizeof(float)));
    std::memcpy(changed.data(), bytes.constData(), size_t(changed.size()) * sizeof(float));
    return changed;
}

// How closely the recording's `Window` samples from `at` follow the reference's from `frame`,
// at the gain that fits them best: the recording's energy over the difference's, in dB.
double FitDb(const QList<float>& recording, qsizetype at, const QList<float>& reference, qsizetype frame)
{
    if (frame < 0 || frame + Window > reference.size() || at + Window > recording.size())
        return -100;
    double cross = 0, energy = 0, own = 0;
    for (qsizetype i = 0; i < Window; ++i) {
        cross += double(recording[at + i]) * reference[frame + i];
        energy += double(reference[frame + i]) * reference[frame + i];
        own += double(recording[at + i]) * recording[at + i];
    }
    const double rest = own - cross * cross / energy;
    return 10 * std::log10(own / std::max(rest, own * 1e-12));
}

// The frame of `reference` that the recording's window at `at` fits best, searched within
// `reach` frames of `guess`.
qsizetype FindInReference(const QList<float>& recording, qsizetype at, const QList<float>& reference, qsizetype guess,
                          qsizetype reach = Rate / 2)
{
    qsizetype best = -1;
    double bestDb = -1000;
    for (qsizetype frame = guess - reach; frame < guess + reach; ++frame) {
        if (const double db = FitDb(recording, at, reference, frame); db > bestDb) {
            bestDb = db;
            best = frame;
        }
    }
    return best;
}

QString Seconds(qsizetype frames)
{
    return QString::number(double(frames) / Rate, 'f', 3) + QStringLiteral(" s");
}

qsizetype FirstSound(const QList<float>& recording)
{
    for (qsizetype i = 0; i < recording.size(); ++i)
        if (std::abs(recording[i]) > 1e-4)
            return i;
    return -1;
}

// The longest run of silence from `from` to `to`, in frames: the output ran dry for that long.
qsizetype LongestSilence(const QList<float>& recording, qsizetype from, qsizetype to)
{
    qsizetype longest = 0, run = 0;
    for (qsizetype i = from; i < to; ++i) {
        run = recording[i] == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// What `play` made the sink sound, recorded; played again, up to three times, while the output
// ran dry in the middle of it (a machine too busy to feed it in time), so that the checks judge
// the preview and not the load. The times of the recording are on the clock `play` is given.
struct Take {
    QList<float> samples;
    std::unique_ptr<SinkRecording> recording;
};
Take RecordWithoutGaps(const SoundServer& server, const std::function<void(SinkRecording&)>& play)
{
    constexpr int Tries = 3;
    Take take;
    for (int attempt = 1; attempt <= Tries; ++attempt) {
        take.recording = std::make_unique<SinkRecording>(server, Rate);
        if (!take.recording->WaitStarted())
            qFatal("parec did not record");
        play(*take.recording);
        take.samples = take.recording->Stop();
        qsizetype last = take.samples.size();
        while (last > 0 && take.samples[last - 1] == 0)
            --last;
        const qsizetype first = FirstSound(take.samples);
        const qsizetype gap = first < 0 ? 0 : LongestSilence(take.samples, first, last);
        if (gap < Rate / 1000)
            break;
        qWarning("the output ran dry for %s; playing again", qPrintable(Seconds(gap)));
    }
    return take;
}

// Plays `songPath` from StartSeconds with bass +6 and treble -3 and records it without gaps:
// `settle` ms after the sound starts, `change` is made to the preview, whose sound is then
// recorded as long again. `changedAt` is the recording's position at the change.
Take RecordAChange(const SoundServer& server, const QAudioDevice& output, const QString& songPath, int settle,
                   const std::function<void(Preview&)>& change, qint64& changedAt)
{
    return RecordWithoutGaps(server, [&](SinkRecording& recording) {
        Preview preview;
        QSignalSpy sounding(&preview, &Preview::Sounding);
        QCOMPARE(preview.Play(output, songPath, StartSeconds, 6, -3), QString());
        QVERIFY(sounding.wait(10000));
        QTest::qWait(settle);
        changedAt = recording.Now();
        change(preview);
        QTest::qWait(settle);
    });
}

double LoudnessLufs(const QList<float>& recording, qsizetype from, qsizetype to)
{
    LoudnessMeter meter(1, Rate);
    meter.Add(recording.constData() + from, to - from);
    return -18 - meter.Result().value_or(TrackLoudness{}).gainDb;
}

}  // namespace

class PreviewAudioTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void theChangePlaysFromThePointAndTheSwitchKeepsTheMoment();
    void aNewAmountIsHeardWithinAFifthOfASecond();
    void withoutASoundServerThePreviewSaysSoAndEnds();
    void theWindowPlaysTheFirstFileAndSwitchesOnItsKeys();

private:
    std::unique_ptr<SoundServer> server_;
};

void PreviewAudioTest::initTestCase()
{
    server_ = std::make_unique<SoundServer>();
}

void PreviewAudioTest::cleanupTestCase()
{
    server_.reset();
}

void PreviewAudioTest::theChangePlaysFromThePointAndTheSwitchKeepsTheMoment()
{
    if (!server_->Error().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no sound server to play to: ") + server_->Error()));
    TestEnvironment env;
    const Song song = MakeSong(env);
    const QList<float> changed = Changed(env, song.original, 6, -3);
    const QStringList folderBefore = QDir(env.Path(QStringLiteral("music"))).entryList(QDir::AllEntries | QDir::Hidden);
    const std::optional<QAudioDevice> output = DefaultAudioOutput();
    QVERIFY(output);

    qint64 switchedAt = 0;
    const Take take = RecordAChange(
        *server_, *output, song.path, 1500, [](Preview& preview) { preview.SetOriginal(true); }, switchedAt);
    if (QTest::currentTestFailed())
        return;
    const QList<float>& recorded = take.samples;
    const SinkRecording& recording = *take.recording;

    // The changed sound, from the point asked for.
    const qsizetype first = FirstSound(recorded);
    QVERIFY(first >= 0);
    const qsizetype startFrame = qsizetype(StartSeconds * Rate);
    const qsizetype heard = first + Rate / 2;
    const qsizetype heardFrame = FindInReference(recorded, heard, changed, startFrame + Rate / 2);
    QVERIFY2(FitDb(recorded, heard, changed, heardFrame) > 30,
             qPrintable(QStringLiteral("%1 dB").arg(FitDb(recorded, heard, changed, heardFrame))));
    QVERIFY2(FitDb(recorded, heard, song.original, heardFrame) < 20,
             qPrintable(QStringLiteral("the original fits as well: %1 dB").arg(FitDb(recorded, heard, song.original, heardFrame))));
    const qsizetype firstFrame = FindInReference(recorded, first, changed, startFrame);
    // The server may leave a new stream's first milliseconds out of what the monitor records.
    QVERIFY2(std::abs(firstFrame - startFrame) < Rate / 100, qPrintable(QStringLiteral("started at %1").arg(Seconds(firstFrame))));

    // A second after the switch: the original, going on from the same moment.
    const qsizetype later = first + qsizetype(2.5 * Rate);
    QVERIFY(later + Window < recorded.size());
    const qsizetype laterFrame = FindInReference(recorded, later, song.original, heardFrame + later - heard);
    QVERIFY2(FitDb(recorded, later, song.original, laterFrame) > 30,
             qPrintable(QStringLiteral("%1 dB").arg(FitDb(recorded, later, song.original, laterFrame))));
    QVERIFY2(std::abs((laterFrame - heardFrame) - (later - heard)) < Rate / 20,
             qPrintable(QStringLiteral("the original went on %1 from where the change stopped")
                            .arg(Seconds((laterFrame - heardFrame) - (later - heard)))));
    // Where the recording became the original, to a millisecond.
    qsizetype switched = later;
    while (switched > heard && FitDb(recorded, switched - Rate / 1000, song.original, laterFrame - (later - switched) - Rate / 1000) > 30)
        switched -= Rate / 1000;
    // The pieces it is made of join seamlessly: every tenth of a second up to the switch is the
    // change (a piece that started a few samples off would not fit where it joins the last).
    for (qsizetype at = heard; at + Window < switched - Window; at += Window) {
        const qsizetype frame = FindInReference(recorded, at, changed, heardFrame + at - heard, Rate / 30);
        QVERIFY2(FitDb(recorded, at, changed, frame) > 30,
                 qPrintable(QStringLiteral("%1 dB at %2").arg(FitDb(recorded, at, changed, frame)).arg(Seconds(frame))));
    }
    const qint64 switchDelay = recording.ArrivedAt(switched) - switchedAt;
    qInfo("the switch was heard %lld ms after it was asked for", switchDelay);
    QVERIFY2(switchDelay <= 50 + 30, qPrintable(QStringLiteral("%1 ms").arg(switchDelay)));
    const double changedLufs = LoudnessLufs(recorded, first + Rate / 4, switched - Rate / 20);
    const double originalLufs = LoudnessLufs(recorded, switched + Rate / 20, later + Window);
    QVERIFY2(std::abs(changedLufs - originalLufs) < 0.5,
             qPrintable(QStringLiteral("changed %1 LUFS, original %2 LUFS").arg(changedLufs).arg(originalLufs)));
    // Nothing was written beside the song.
    QCOMPARE(QDir(env.Path(QStringLiteral("music"))).entryList(QDir::AllEntries | QDir::Hidden), folderBefore);
}

void PreviewAudioTest::aNewAmountIsHeardWithinAFifthOfASecond()
{
    if (!server_->Error().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no sound server to play to: ") + server_->Error()));
    TestEnvironment env;
    const Song song = MakeSong(env);
    const QList<float> before = Changed(env, song.original, 6, -3);
    const QList<float> after = Changed(env, song.original, -10, 10);
    const std::optional<QAudioDevice> output = DefaultAudioOutput();
    QVERIFY(output);

    qint64 movedAt = 0;
    const Take take = RecordAChange(
        *server_, *output, song.path, 1000, [](Preview& preview) { preview.SetAmounts(-10, 10); }, movedAt);
    if (QTest::currentTestFailed())
        return;
    const QList<float>& recorded = take.samples;
    const SinkRecording& recording = *take.recording;

    const qsizetype first = FirstSound(recorded);
    QVERIFY(first >= 0);
    const qsizetype heard = first + Rate / 2;
    const qsizetype heardFrame = FindInReference(recorded, heard, before, qsizetype(StartSeconds * Rate) + Rate / 2);
    QVERIFY(FitDb(recorded, heard, before, heardFrame) > 30);
    // Half a second after the move, the new amounts; where they began, to a millisecond.
    const qsizetype late = heard + Rate;
    QVERIFY(late + Window < recorded.size());
    const qsizetype lateFrame = FindInReference(recorded, late, after, heardFrame + late - heard);
    QVERIFY2(FitDb(recorded, late, after, lateFrame) > 30,
             qPrintable(QStringLiteral("the new amounts were never heard: %1 dB").arg(FitDb(recorded, late, after, lateFrame))));
    qsizetype moved = late;
    while (moved > heard && FitDb(recorded, moved - Rate / 1000, after, lateFrame - (late - moved) - Rate / 1000) > 30)
        moved -= Rate / 1000;
    const qint64 delay = recording.ArrivedAt(moved) - movedAt;
    qInfo("the new amounts were heard %lld ms after they were set", delay);
    QVERIFY2(delay <= 200, qPrintable(QStringLiteral("%1 ms").arg(delay)));
}

void PreviewAudioTest::withoutASoundServerThePreviewSaysSoAndEnds()
{
    TestEnvironment env;
    const QString song = env.Path(QStringLiteral("song.mp3"));
    MakeMp3(song, {QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("440")});
    QElapsedTimer clock;
    clock.start();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + env.Path(QStringLiteral("no-server")));
    const CliResult result =
        RunCli({QStringLiteral("--preview"), QStringLiteral("--bass"), QStringLiteral("6"), song}, env.Root(), {}, environment);
    QCOMPARE(result.err, QStringLiteral("brevanto-cli: no audio output device\n"));
    QCOMPARE(result.out, QString());
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
}

void PreviewAudioTest::theWindowPlaysTheFirstFileAndSwitchesOnItsKeys()
{
    if (!server_->Error().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no sound server to play to: ") + server_->Error()));
    TestEnvironment env;
    const Song song = MakeSong(env);
    const QList<float> changed = Changed(env, song.original, 8, 0);
    TestWindow window;
    window.Start();
    window.Find<FileListView>(QStringLiteral("ListView1"))->Append(song.path);
    window.Find<QSlider>(QStringLiteral("Slider1"))->setValue(8);
    auto* play = window.Find<QPushButton>(QStringLiteral("PreviewButton"));
    auto* version = window.Find<QPushButton>(QStringLiteral("BeforeAfterButton"));
    QVERIFY(play->isEnabled());

    SinkRecording recording(*server_, Rate);
    QVERIFY(recording.WaitStarted());
    auto* list = window.Find<QWidget>(QStringLiteral("ListView1"));
    list->setFocus();
    QSignalSpy sounding(window.form->findChild<Preview*>(), &Preview::Sounding);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(WithoutMnemonic(play->text()), QStringLiteral("Stop Preview"));
    QVERIFY(sounding.wait(10000));
    QTest::qWait(1500);
    QTest::keyClick(list, Qt::Key_B);
    QCOMPARE(version->text(), QStringLiteral("Before"));
    QTest::qWait(1500);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(WithoutMnemonic(play->text()), QStringLiteral("Preview"));
    const QList<float> recorded = recording.Stop();

    // From the start of the song, changed; then the original.
    const qsizetype first = FirstSound(recorded);
    QVERIFY(first >= 0);
    const qsizetype heard = first + Rate / 2;
    const qsizetype heardFrame = FindInReference(recorded, heard, changed, heard - first);
    QVERIFY2(FitDb(recorded, heard, changed, heardFrame) > 30,
             qPrintable(QStringLiteral("%1 dB").arg(FitDb(recorded, heard, changed, heardFrame))));
    QVERIFY2(FindInReference(recorded, first, changed, 0) < Rate / 50, "it did not start at the song's start");
    const qsizetype later = first + qsizetype(2.5 * Rate);
    const qsizetype laterFrame = FindInReference(recorded, later, song.original, later - first);
    QVERIFY2(FitDb(recorded, later, song.original, laterFrame) > 30,
             qPrintable(QStringLiteral("%1 dB").arg(FitDb(recorded, later, song.original, laterFrame))));
}

QTEST_MAIN(PreviewAudioTest)
#include "tst_preview_audio.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/Preview.h"

#include "mp3/Mp3StreamFormat.h"
#include "platform/ApplicationError.h"
#include "preview/PreviewVersion.h"
#include "preview/SoundPump.h"
#include "tools/Mp3Decoder.h"
#include "tools/SoxCommandLine.h"
#include "tools/ToolDeployment.h"

#include <QAudioFormat>

#include <algorithm>
#include <cmath>

namespace {
// How often the versions are kept ahead of what plays.
constexpr int TendMilliseconds = 20;
// Enough for an integrated loudness of the passage at hand; as much as is made ahead, so that the
// sound starts once the first pieces are made, not while they are.
constexpr double MeasureSeconds = PreviewVersion::AheadSeconds;
}  // namespace

// The pump has no parent so that it can move to the sound thread. It is deleted there once the
// thread finishes.
Preview::Preview(QObject* parent) : QObject(parent), pump_(new SoundPump)
{
    pump_->moveToThread(&soundThread_);
    connect(&soundThread_, &QThread::finished, pump_, &QObject::deleteLater);
    connect(pump_, &SoundPump::Sounding, this, &Preview::Sounding);
    connect(pump_, &SoundPump::Drained, this, &Preview::Finish);
    connect(pump_, &SoundPump::Failed, this, &Preview::Fail);
    soundThread_.start(QThread::TimeCriticalPriority);
    tendTimer_.setInterval(TendMilliseconds);
    connect(&tendTimer_, &QTimer::timeout, this, &Preview::Tend);
}

Preview::~Preview()
{
    // Stop runs Close on the sound thread and waits for it, so it must come before the thread is
    // told to quit.
    Stop();
    soundThread_.quit();
    soundThread_.wait();
}

QString Preview::Play(const QAudioDevice& output, const QString& path, double atSeconds, int bass, int treble,
                      double seconds)
{
    Stop();
    const std::optional<Mp3StreamFormat> format = ReadMp3StreamFormat(path);
    if (!format)
        return QStringLiteral("it is not MP3 audio");
    const QString decoder = Mp3DecoderPath();
    if (decoder.isEmpty())
        return QStringLiteral("the MP3 decoder is not installed");
    // The tools are staged once and kept for later plays. A failed staging leaves tools_ empty, so
    // the next Play tries again.
    if (!tools_) {
        auto tools = std::make_unique<StagedTools>();
        try {
            if (const QString missing = tools->Stage(); !missing.isEmpty())
                return missing;
        } catch (const ApplicationError& error) {
            return error.Description();
        }
        tools_ = std::move(tools);
    }
    song_ = PreviewSong{path, tools_->Sox(), decoder, format->sampleRate, format->channels};
    // From seconds to frames: 1.5 s at 44100 Hz starts at frame 66150. A `seconds` of 0 or less
    // gives an end of 0, meaning no end.
    const qint64 start = std::llround(std::max(0.0, atSeconds) * song_.sampleRate);
    const qint64 end = seconds > 0 ? start + std::llround(seconds * song_.sampleRate) : 0;

    QAudioFormat sampleFormat;
    sampleFormat.setSampleRate(song_.sampleRate);
    sampleFormat.setChannelCount(song_.channels);
    sampleFormat.setSampleFormat(QAudioFormat::Float);
    // Nothing plays until both versions are ready and measured.
    pump_->SetVersions(nullptr, nullptr);
    pump_->SetOriginal(original_);
    bool opened = false;
    // The call runs Open on the sound thread and waits for its result, so the captured references
    // stay valid.
    QMetaObject::invokeMethod(
        pump_, [&] { return pump_->Open(output, sampleFormat, start, end); }, Qt::BlockingQueuedConnection, &opened);
    if (!opened)
        return QStringLiteral("the audio output could not be opened");
    before_ = MakeVersion({}, start);
    after_ = MakeVersion(EffectChain(bass, treble), start);
    measureFrom_ = start;
    levelsKnown_ = false;
    // The first call to Tend starts both versions making frames at once, not after the first tick
    // of the timer.
    Tend();
    tendTimer_.start();
    return {};
}

std::unique_ptr<PreviewVersion> Preview::MakeVersion(const QStringList& effects, qint64 start)
{
    auto version = std::make_unique<PreviewVersion>(song_, effects, start);
    // Queued: the version that failed may be let go.
    connect(version.get(), &PreviewVersion::Failed, this, &Preview::Fail, Qt::QueuedConnection);
    return version;
}

void Preview::Stop()
{
    tendTimer_.stop();
    // Close runs on the sound thread and is waited for, and the pump then drops its versions. Only
    // after that are the versions freed, so no frame store is released while the pump might still
    // be reading it.
    QMetaObject::invokeMethod(pump_, &SoundPump::Close, Qt::BlockingQueuedConnection);
    pump_->SetVersions(nullptr, nullptr);
    nextAfter_.reset();
    after_.reset();
    before_.reset();
}

void Preview::Fail(const QString& reason)
{
    if (!IsPlaying())
        return;
    Stop();
    emit Stopped(reason);
}

void Preview::Finish()
{
    if (!IsPlaying())
        return;
    Stop();
    emit Stopped({});
}

void Preview::SetAmounts(int bass, int treble)
{
    const QStringList effects = EffectChain(bass, treble);
    // A pending version's effects count as the current ones, so asking again for the same amounts
    // starts nothing new.
    if (!IsPlaying() || effects == (nextAfter_ ? nextAfter_ : after_)->Effects())
        return;
    const qint64 next = pump_->Next();
    // The new changed version starts at the next frame the pump plays. It replaces and frees any
    // version still pending.
    nextAfter_ = MakeVersion(effects, next);
    connect(nextAfter_.get(), &PreviewVersion::Grew, this, &Preview::AdoptChangedVersion);
    measureFrom_ = next;
    nextAfter_->KeepAhead(next);
}

void Preview::AdoptChangedVersion()
{
    // A pending version is only taken once it has frames past the next to play: with Next at 1000,
    // it is taken when its End reaches 1002.
    if (!nextAfter_ || nextAfter_->End() <= pump_->Next() + 1)
        return;
    disconnect(nextAfter_.get(), &PreviewVersion::Grew, this, &Preview::AdoptChangedVersion);
    after_ = std::move(nextAfter_);
    // Before the first measurement the pump holds no versions; MeasureLevels gives them to it
    // later.
    if (levelsKnown_)
        pump_->SetVersions(before_->Frames(), after_->Frames());
}

void Preview::SetOriginal(bool original)
{
    original_ = original;
    pump_->SetOriginal(original);
}

void Preview::SetMatchLevels(bool match)
{
    if (match == matchLevels_)
        return;
    matchLevels_ = match;
    // If no measurement is already waiting, the levels are measured again from where the changed
    // version starts.
    if (IsPlaying() && !measureFrom_)
        measureFrom_ = after_->Start();
}

void Preview::MeasureLevels()
{
    // While a changed version is pending, the measurement waits, since that version will replace
    // after_.
    if (!measureFrom_ || nextAfter_)
        return;
    const qint64 from = *measureFrom_;
    const qint64 wanted = qint64(MeasureSeconds * song_.sampleRate);
    // Waits until both versions hold the whole span, or have ended, so a short song is measured
    // with what it has.
    for (const PreviewVersion* version : {before_.get(), after_.get()})
        if (version->End() < from + wanted && !version->Ended())
            return;
    const QList<float> before = before_->Frames()->Samples(from, wanted);
    const QList<float> after = after_->Frames()->Samples(from, wanted);
    // Only the frames both versions hold are compared.
    const qint64 frames = std::min(before.size(), after.size()) / song_.channels;
    pump_->SetGains(MatchedLevels(before.constData(), after.constData(), frames, song_.channels, song_.sampleRate,
                                  matchLevels_));
    measureFrom_.reset();
    // The first measurement hands the versions to the pump, and the sound starts there.
    if (!levelsKnown_)
        pump_->SetVersions(before_->Frames(), after_->Frames());
    levelsKnown_ = true;
}

void Preview::Tend()
{
    const qint64 next = pump_->Next();
    for (PreviewVersion* version : {before_.get(), after_.get(), nextAfter_.get()})
        if (version)
            version->KeepAhead(next);
    MeasureLevels();
    // before_ and after_ are set here: the timer only runs between a successful Play and the next
    // Stop.
    pump_->SetEnded(before_->Ended(), after_->Ended());
    // Frames still needed for a measurement are kept: with Next at 5000 and a measurement from
    // 3000, frames from 3000 on stay.
    const qint64 keep = measureFrom_ ? std::min(next, *measureFrom_) : next;
    before_->Frames()->DropBefore(keep);
    after_->Frames()->DropBefore(keep);
}

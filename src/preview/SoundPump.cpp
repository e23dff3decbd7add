// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/SoundPump.h"

#include <QAudioSink>
#include <QMutexLocker>

#include <vector>

namespace {
// What the output holds beyond the frame it plays: a switch is heard after about this long,
// and a busy system may keep the pump away for nearly as long without a gap in the sound.
constexpr double OutputBufferSeconds = 0.04;
// Well inside the output's buffer.
constexpr int PumpMilliseconds = 4;
}  // namespace

SoundPump::SoundPump()
{
    // A child, so that it moves to the pump's thread with it.
    timer_.setParent(this);
    // A precise timer keeps the 4 ms interval close, well within the 40 ms the output holds.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(PumpMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &SoundPump::Pump);
}

SoundPump::~SoundPump()
{
    Close();
}

bool SoundPump::Open(const QAudioDevice& output, const QAudioFormat& format, qint64 next, qint64 end)
{
    // Opening again first drops any sink still open, together with its frames.
    Close();
    channels_ = format.channelCount();
    next_ = next;
    end_ = end;
    sounding_ = false;
    sink_ = new QAudioSink(output, format, this);
    // bytesForDuration takes microseconds. At 44100 Hz with two float channels, 0.04 s is 1764
    // frames, or 14112 bytes.
    sink_->setBufferSize(format.bytesForDuration(qint64(OutputBufferSeconds * 1e6)));
    device_ = sink_->start();
    // The sink is used in push mode; without a device, or with an error from the start, everything
    // is closed again.
    if (!device_ || sink_->error() != QAudio::NoError) {
        Close();
        return false;
    }
    // Only a stop that carries an error counts as a failure.
    connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError)
            emit Failed(QStringLiteral("the audio output failed"));
    });
    timer_.start();
    return true;
}

void SoundPump::Close()
{
    timer_.stop();
    if (sink_) {
        // Disconnecting first keeps the stop below from reaching the stateChanged handler.
        sink_->disconnect(this);
        sink_->stop();
        delete sink_;
        sink_ = nullptr;
    }
    queued_ = 0;
}

void SoundPump::SetVersions(std::shared_ptr<FrameStore> before, std::shared_ptr<FrameStore> after)
{
    const QMutexLocker lock(&mutex_);
    before_ = std::move(before);
    after_ = std::move(after);
}

void SoundPump::SetGains(const LevelGains& gains)
{
    const QMutexLocker lock(&mutex_);
    gains_ = gains;
}

void SoundPump::SetOriginal(bool original)
{
    const QMutexLocker lock(&mutex_);
    original_ = original;
}

void SoundPump::SetEnded(bool beforeEnded, bool afterEnded)
{
    const QMutexLocker lock(&mutex_);
    beforeEnded_ = beforeEnded;
    afterEnded_ = afterEnded;
}

void SoundPump::Pump()
{
    if (!sink_)
        return;
    const qint64 frameBytes = qint64(sizeof(float)) * channels_;
    // The frames written but not yet played: the buffer's size less its free bytes, in frames.
    queued_ = (sink_->bufferSize() - sink_->bytesFree()) / frameBytes;
    std::shared_ptr<FrameStore> playing;
    double gain = 1;
    bool ended = false;
    {
        const QMutexLocker lock(&mutex_);
        playing = original_ ? before_ : after_;
        gain = original_ ? gains_.before : gains_.after;
        ended = original_ ? beforeEnded_ : afterEnded_;
    }
    if (!playing)
        return;
    // Fills all that is free, but never past `end_` when one was asked for.
    qint64 frames = sink_->bytesFree() / frameBytes;
    if (end_ > 0)
        frames = std::min(frames, end_ - next_);
    std::vector<float> samples(size_t(std::max<qint64>(frames, 0) * channels_));
    // Read may give fewer frames than asked when the version is not yet made that far; `next_`
    // advances only by what was written.
    frames = frames > 0 ? playing->Read(next_, frames, gain, samples.data()) : 0;
    if (frames > 0) {
        device_->write(reinterpret_cast<const char*>(samples.data()), frames * frameBytes);
        next_ += frames;
        if (!sounding_) {
            sounding_ = true;
            emit Sounding();
        }
    }
    const bool atEnd = (end_ > 0 && next_ >= end_) || (ended && next_ >= playing->End());
    // Drained is emitted only once the end is reached, the output holds nothing unplayed, and this
    // round wrote nothing.
    if (atEnd && queued_ == 0 && frames == 0) {
        timer_.stop();
        emit Drained();
    }
}

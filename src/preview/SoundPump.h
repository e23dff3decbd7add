// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "preview/FrameStore.h"
#include "preview/LevelMatch.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>

class QAudioSink;
class QIODevice;

// Hands the frames of the version chosen to the audio output, from a thread of its own so that
// nothing the program does meanwhile makes the output run dry. The output holds only a few
// hundredths of a second, so a switch between the versions is heard that soon.
class SoundPump : public QObject {
    Q_OBJECT

public:
    SoundPump();
    ~SoundPump() override;

    // In the pump's thread: opens `output` and starts handing over frames from `next`, up to
    // `end` (0: to the end of the versions). False when the output cannot be opened.
    Q_INVOKABLE bool Open(const QAudioDevice& output, const QAudioFormat& format, qint64 next, qint64 end);
    Q_INVOKABLE void Close();

    // From any thread.
    void SetVersions(std::shared_ptr<FrameStore> before, std::shared_ptr<FrameStore> after);
    void SetGains(const LevelGains& gains);
    void SetOriginal(bool original);
    // The versions end where they end now.
    void SetEnded(bool beforeEnded, bool afterEnded);
    // The next frame to be handed over, and the frames the output holds that it has not played.
    qint64 Next() const { return next_; }
    qint64 Queued() const { return queued_; }

signals:
    void Sounding();
    // Everything up to the end was played.
    void Drained();
    void Failed(const QString& reason);

private:
    void Pump();

    QAudioSink* sink_ = nullptr;
    QPointer<QIODevice> device_;
    QTimer timer_;
    int channels_ = 0;
    qint64 end_ = 0;
    std::atomic<qint64> next_ = 0;
    std::atomic<qint64> queued_ = 0;
    bool sounding_ = false;
    mutable QMutex mutex_;
    std::shared_ptr<FrameStore> before_;
    std::shared_ptr<FrameStore> after_;
    LevelGains gains_;
    bool original_ = false;
    bool beforeEnded_ = false;
    bool afterEnded_ = false;
};

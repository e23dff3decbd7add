// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A PulseAudio server of the test's own, in a private runtime folder, with one null sink: what
// the program plays goes nowhere but to that sink's monitor. This process and its children reach
// it through PULSE_SERVER while the server lives.
class SoundServer {
public:
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Empty when the server runs; else why it does not.
    const QString& Error() const { return error_; }
    QString Address() const;

private:
    QTemporaryDir folder_;
    QProcess server_;
    QString error_;
    QByteArray oldServer_;
};

// The sink's monitor recorded with parec as 32-bit float stereo at `sampleRate`, with the time
// each piece arrived, on the clock that Now() reads.
class SinkRecording {
public:
    SinkRecording(const SoundServer& server, int sampleRate);
    ~SinkRecording();

    // Waits until parec records.
    bool WaitStarted();
    qint64 Now() const { return clock_.elapsed(); }
    // Stops recording: the samples, both channels mixed to one.
    QList<float> Stop();
    // When frame `frame` had arrived, in milliseconds on the clock of Now().
    qint64 ArrivedAt(qint64 frame) const;

private:
    void Read();

    QProcess parec_;
    QElapsedTimer clock_;
    QByteArray bytes_;
    // The frames that had arrived by each time.
    QList<std::pair<qint64, qint64>> arrivals_;
};

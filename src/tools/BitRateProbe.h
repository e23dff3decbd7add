// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/ChildProcess.h"

#include <QObject>
#include <QString>

// What the probe of one input found.
struct ProbedBitRate {
    // The rate in ffmpeg's description of the input, as BitrateInProbeOutput finds it; empty
    // when there is none.
    QString found;
    // ffmpeg could not run, or its description could not be written or read back.
    bool reportLost = false;
};

// Reads the bit rate of one MP3 file: ffmpeg, fenced as a child, describes the input on its
// error stream into a report file, which is read and removed. Runs as an event, so that the
// probes of several files run at once: Finished follows Start, also when ffmpeg could not be
// started.
class BitRateProbe : public QObject {
    Q_OBJECT

public:
    // `ffmpeg` is the staged tool; the report is written to `reportPath`.
    BitRateProbe(QString ffmpeg, QString reportPath, QObject* parent = nullptr);
    ~BitRateProbe() override;

    void Start(const QString& inputPath);
    // Ends ffmpeg and removes the report; Finished does not follow.
    void End();
    const ProbedBitRate& Result() const { return result_; }

signals:
    void Finished();

private:
    void ReadReport();

    QString ffmpeg_;
    QString reportPath_;
    ChildProcess child_;
    ProbedBitRate result_;
};

// The bit rate in ffmpeg's description: the second piece from the end of the last line that
// contains "Audio:", split at single spaces; empty when no line contains it.
QString BitrateInProbeOutput(const QString& probeOutput);

// `bitrate` when sox can take it as a bit rate, else "128": nothing found, or a tag text that
// happens to hold "Audio:", would break the command line.
QString UsableBitrate(const QString& bitrate);

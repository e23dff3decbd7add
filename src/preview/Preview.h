// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "preview/LevelMatch.h"
#include "preview/PreviewSegment.h"

#include <QAudioDevice>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>

class PreviewVersion;
class SoundPump;
class StagedTools;

// Plays a song from a chosen point, as a conversion with the chosen bass and treble would sound
// (before encoding) or as it is, switching between the two at the same moment. Both are made by
// the conversion's own fenced tools, a few seconds ahead; nothing is written anywhere.
class Preview : public QObject {
    Q_OBJECT

public:
    explicit Preview(QObject* parent = nullptr);
    ~Preview() override;

    // Plays the MP3 at `path` on `output` from `atSeconds` (at most `seconds` of it; 0: to the
    // end). The empty text when it starts, else why it cannot play.
    QString Play(const QAudioDevice& output, const QString& path, double atSeconds, int bass, int treble,
                 double seconds = 0);
    void Stop();
    bool IsPlaying() const { return before_ != nullptr; }

    // The changed version follows a new bass or treble from the frame being handed over now.
    void SetAmounts(int bass, int treble);
    // The original (true) or the changed version from the next frame handed over.
    void SetOriginal(bool original);
    bool Original() const { return original_; }
    void SetMatchLevels(bool match);

signals:
    // The first frames were handed to the output.
    void Sounding();
    // Playing ended: at the end of the song or of the time asked for (`reason` empty), or
    // because it failed.
    void Stopped(const QString& reason);

private:
    void Tend();
    void Fail(const QString& reason);
    void Finish();
    void AdoptChangedVersion();
    void MeasureLevels();
    std::unique_ptr<PreviewVersion> MakeVersion(const QStringList& effects, qint64 start);

    // Staged once, for every song played after.
    std::unique_ptr<StagedTools> tools_;
    PreviewSong song_;
    std::unique_ptr<PreviewVersion> before_;
    std::unique_ptr<PreviewVersion> after_;
    // A changed version with new amounts, being made; it takes over once it reaches the frame
    // being handed over.
    std::unique_ptr<PreviewVersion> nextAfter_;
    QThread soundThread_;
    SoundPump* pump_;
    QTimer tendTimer_;
    bool original_ = false;
    bool matchLevels_ = true;
    // The passage both versions are measured over, from where the changed one starts.
    std::optional<qint64> measureFrom_;
    bool levelsKnown_ = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// How long a batch has still to go, from the length of the audio in its files rather than
// their number: the audio finished so far and the time it took give the pace, and the audio
// still to come at that pace the rest. A long song then weighs as much as many short ones.
class BatchTimeLeft {
public:
    // The audio of each file of the batch in seconds, in the batch's order; none for a file
    // without audio. Files finished before are counted at once.
    void SetAudioSeconds(const QList<double>& seconds);
    // The batch is done with file `index` (1-based).
    void FileFinished(int index);
    // The share of the batch's audio that is done, from 0 to 1; nothing before the lengths are
    // known or when the files hold no audio.
    std::optional<double> ShareDone() const;
    // The seconds still to go after `elapsedMs` of the batch; nothing before a file with audio
    // has finished.
    std::optional<qint64> SecondsLeft(qint64 elapsedMs) const;

private:
    QList<double> seconds_;
    QSet<int> finished_;
    double done_ = 0;
    double total_ = 0;
};

// The audio of each of `files` in seconds, counted from their frames; 0 for a file that holds
// none or cannot be read.
QList<double> AudioSecondsOf(const QStringList& files);

// "less than a minute left", "about 3 min left", "about 1 h left", "about 1 h 20 min left".
QString TimeLeftText(qint64 seconds);

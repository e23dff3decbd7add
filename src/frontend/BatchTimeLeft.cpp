// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/BatchTimeLeft.h"

#include "mp3/Mp3AudioLength.h"

#include <algorithm>
#include <cmath>

// Replaces all the lengths and sums their total, then recounts the done audio from files that
// finished earlier, so that it does not matter whether the lengths arrive before or after the
// first files finish.
void BatchTimeLeft::SetAudioSeconds(const QList<double>& seconds)
{
    seconds_ = seconds;
    total_ = 0;
    for (const double song : seconds_)
        total_ += song;
    done_ = 0;
    // Indices are 1-based, so `index - 1`; `value` gives 0 for an index outside the list, so such
    // a file adds nothing.
    for (const int index : std::as_const(finished_))
        done_ += seconds_.value(index - 1);
}

void BatchTimeLeft::FileFinished(int index)
{
    // A file reported twice would otherwise add its audio to `done_` twice.
    if (finished_.contains(index))
        return;
    finished_.insert(index);
    done_ += seconds_.value(index - 1);
}

std::optional<double> BatchTimeLeft::ShareDone() const
{
    if (total_ <= 0)
        return std::nullopt;
    // The result is clamped to 1.
    return std::min(1.0, done_ / total_);
}

std::optional<qint64> BatchTimeLeft::SecondsLeft(qint64 elapsedMs) const
{
    if (done_ <= 0 || elapsedMs <= 0)
        return std::nullopt;
    // The pace is the wall-clock seconds spent per second of audio. For example, 30000 ms for 120
    // s done gives 0.25; with 600 s in total, 480 s remain, which gives 120 s left.
    const double secondsPerAudioSecond = elapsedMs / 1000.0 / done_;
    return qint64(std::ceil(std::max(0.0, total_ - done_) * secondsPerAudioSecond));
}

QList<double> AudioSecondsOf(const QStringList& files)
{
    QList<double> seconds;
    seconds.reserve(files.size());
    for (const QString& file : files)
        seconds.append(Mp3AudioSeconds(file).value_or(0));
    return seconds;
}

QString TimeLeftText(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("less than a minute left");
    const qint64 minutes = (seconds + 59) / 60;
    if (minutes < 60)
        return QStringLiteral("about %1 min left").arg(minutes);
    if (minutes % 60 == 0)
        return QStringLiteral("about %1 h left").arg(minutes / 60);
    return QStringLiteral("about %1 h %2 min left").arg(minutes / 60).arg(minutes % 60);
}

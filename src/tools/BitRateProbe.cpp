// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/BitRateProbe.h"

#include "platform/DurableFiles.h"
#include "platform/PathUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {
const QString DefaultBitrate = QStringLiteral("128");
// The probe writes no file, only its report on the error stream: a few kilobytes, even for a
// damaged file.
constexpr qint64 ProbeReportLimit = 16 * 1024 * 1024;

QString ReadProbeOutput(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A piece of the probe's output that sox can take as a bit rate. Anything else (nothing found,
// or a tag text that happens to hold "Audio:") would break the command line.
bool IsBitRate(const QString& text)
{
    bool isNumber = false;
    return text.toUInt(&isNumber) > 0 && isNumber;
}
}  // namespace

QString BitrateInProbeOutput(const QString& probeOutput)
{
    QString bitrate;
    for (const QString& line : probeOutput.split(u'\n')) {
        if (!line.contains(QStringLiteral("Audio:")))
            continue;
        const QStringList pieces = line.split(u' ');
        bitrate = pieces.size() >= 2 ? pieces.at(pieces.size() - 2).trimmed() : QString();
    }
    return bitrate;
}

QString UsableBitrate(const QString& bitrate)
{
    return IsBitRate(bitrate) ? bitrate : DefaultBitrate;
}

BitRateProbe::BitRateProbe(QString ffmpeg, QString reportPath, QObject* parent)
    : QObject(parent), ffmpeg_(std::move(ffmpeg)), reportPath_(std::move(reportPath))
{
    connect(&child_, &ChildProcess::Finished, this, &BitRateProbe::ReadReport);
}

BitRateProbe::~BitRateProbe()
{
    End();
}

void BitRateProbe::Start(const QString& inputPath)
{
    const ChildCommand probe{ffmpeg_, {QStringLiteral("-i"), inputPath}, reportPath_, {}, ProbeReportLimit, {inputPath}};
    if (child_.Start(probe) != 0) {
        // Its report file may stand, empty, all the same.
        QFile::remove(reportPath_);
        QTimer::singleShot(0, this, &BitRateProbe::ReadReport);
    }
}

void BitRateProbe::End()
{
    child_.disconnect(this);
    child_.End();
    QFile::remove(reportPath_);
}

void BitRateProbe::ReadReport()
{
    result_.found = BitrateInProbeOutput(ReadProbeOutput(reportPath_));
    // A probe that ran and found none is a fact about the input; one whose report was lost is not.
    result_.reportLost = result_.found.isEmpty()
                         && (DiskIsFull(FolderOfPath(reportPath_)) || !QFileInfo(reportPath_).isFile());
    QFile::remove(reportPath_);
    emit Finished();
}

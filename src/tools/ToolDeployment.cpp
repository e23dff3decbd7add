// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ToolDeployment.h"

#include "tools/SoxModules.h"

#include "platform/ApplicationError.h"
#include "platform/PathUtils.h"
#include "platform/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <unistd.h>

const QString MissingToolsMessage = QStringLiteral(
    "SoX with MP3 support and FFmpeg are needed to convert files. Please install the Debian packages sox, "
    "libsox-fmt-mp3 and ffmpeg, and try again.");

namespace {
const QString SoxName = QStringLiteral("sox");
const QString FfmpegName = QStringLiteral("ffmpeg");

// sox lists the file formats it can read and write in its help text.
bool SoxHandlesMp3(const QString& sox)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(sox, {QStringLiteral("-h")});
    if (!process.waitForFinished(10000))
        return false;
    static const QRegularExpression formatsLine(QStringLiteral("^AUDIO FILE FORMATS:.*\\bmp3\\b"),
                                                QRegularExpression::MultilineOption);
    return formatsLine.match(QString::fromLocal8Bit(process.readAll())).hasMatch();
}

void StageLink(const QString& tool, const QString& link)
{
    const QFileInfo entry(link);
    if (entry.isSymLink() && entry.symLinkTarget() == tool)
        return;
    const QByteArray native = QFile::encodeName(link);
    if ((unlink(native.constData()) != 0 && errno != ENOENT)
        || symlink(QFile::encodeName(tool).constData(), native.constData()) != 0)
        throw UnusableTemporaryFolder(entry.path(), errno);
}
}  // namespace

QString StagedTools::Stage()
{
    const QString sox = QStandardPaths::findExecutable(SoxName);
    const QString ffmpeg = QStandardPaths::findExecutable(FfmpegName);
    if (sox.isEmpty() || ffmpeg.isEmpty() || !SoxHandlesMp3(sox))
        return MissingToolsMessage;
    RemoveAbandonedInstanceFolders();
    const QString folder = InstanceFolder();
    // Each batch's sox has a folder of its own, so that its name stays "sox" for the tool.
    static std::atomic<int> batches = 0;
    const QString soxFolder = folder + QStringLiteral("/batch-") + QString::number(++batches);
    if (!QDir().mkpath(soxFolder))
        throw UnusableTemporaryFolder(soxFolder, errno);
    StageLink(QFileInfo(sox).absoluteFilePath(), soxFolder + u'/' + SoxName);
    sox_ = soxFolder + u'/' + SoxName;
    // Starts making the layer that keeps sox to its MP3 module, so that the first sox finds it.
    SoxModuleLimit();
    StageLink(QFileInfo(ffmpeg).absoluteFilePath(), folder + u'/' + FfmpegName);
    ffmpeg_ = folder + u'/' + FfmpegName;
    return {};
}

StagedTools::~StagedTools()
{
    if (!sox_.isEmpty())
        QDir(QFileInfo(sox_).path()).removeRecursively();
}

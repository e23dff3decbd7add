// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/ToolDeployment.h"

#include "platform/ApplicationError.h"
#include "platform/PathUtils.h"
#include "platform/PrivateTempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <unistd.h>

// Finds sox and ffmpeg on the search path and accepts them only when sox's help text lists MP3
// among its formats. It then stages each tool as a symbolic link in the instance folder, so the
// batch runs them under fixed names. The staged paths name those links. RemoveSoxTools later drops
// only the sox link.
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
    // With no input, sox cannot wait on the terminal; a run longer than ten seconds counts as a
    // sox without MP3.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(sox, {QStringLiteral("-h")});
    if (!process.waitForFinished(10000))
        return false;
    // MultilineOption lets ^ match at each line start, so only the formats line counts, and only
    // when it holds mp3 as a whole word.
    static const QRegularExpression formatsLine(QStringLiteral("^AUDIO FILE FORMATS:.*\\bmp3\\b"),
                                                QRegularExpression::MultilineOption);
    return formatsLine.match(QString::fromLocal8Bit(process.readAll())).hasMatch();
}

void Stage(const QString& tool, const QString& link)
{
    const QFileInfo entry(link);
    // A link that already points at this tool is kept. Any other entry, link or not, is removed
    // first, and a missing entry is not an error.
    if (entry.isSymLink() && entry.symLinkTarget() == tool)
        return;
    const QByteArray native = QFile::encodeName(link);
    if ((unlink(native.constData()) != 0 && errno != ENOENT)
        || symlink(QFile::encodeName(tool).constData(), native.constData()) != 0)
        throw UnusableTemporaryFolder(entry.path(), errno);
}
}  // namespace

QString DeployTools()
{
    const QString sox = QStandardPaths::findExecutable(SoxName);
    const QString ffmpeg = QStandardPaths::findExecutable(FfmpegName);
    if (sox.isEmpty() || ffmpeg.isEmpty() || !SoxHandlesMp3(sox))
        return MissingToolsMessage;
    RemoveAbandonedInstanceFolders();
    // Absolute targets keep the links valid no matter which folder they are resolved from.
    Stage(QFileInfo(sox).absoluteFilePath(), StagedSoxPath());
    Stage(QFileInfo(ffmpeg).absoluteFilePath(), StagedFfmpegPath());
    return {};
}

void RemoveSoxTools()
{
    // A refused private folder holds no sox of ours, and DeployTools has already said why.
    try {
        QFile::remove(StagedSoxPath());
    } catch (const ApplicationError&) {
    }
}

QString StagedSoxPath()
{
    return InstanceFolder() + u'/' + SoxName;
}

QString StagedFfmpegPath()
{
    return InstanceFolder() + u'/' + FfmpegName;
}

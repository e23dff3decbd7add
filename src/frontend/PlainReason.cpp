// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/PlainReason.h"

#include "platform/PathUtils.h"

#include <QList>
#include <QRegularExpression>

#include <utility>

namespace {
const QString NotMp3 = QStringLiteral("not an MP3 file");

QString NoSpaceOn(const QString& folder)
{
    return QStringLiteral("no space left on the disk of %1").arg(folder);
}

// The decoder's and the checks' own reasons, with the words a user knows for them; what stands
// in brackets is for a programmer.
QString OwnReasonInPlainWords(const QString& reason)
{
    static const QList<std::pair<QRegularExpression, QString>> reasons{
        {QRegularExpression(QStringLiteral("^the file is empty$")), QStringLiteral("empty file")},
        {QRegularExpression(QStringLiteral("^(not an MP3 stream|it holds no audio that can be decoded|it holds no song: .*)$")),
         NotMp3},
        {QRegularExpression(QStringLiteral("^no such file$")), QStringLiteral("file not found")},
        {QRegularExpression(QStringLiteral("^truncated after ([\\d.]+ s)$")), QStringLiteral("cut off after \\1")},
        {QRegularExpression(QStringLiteral("^damaged after ([\\d.]+ s) \\(.*\\)$")), QStringLiteral("damaged after \\1")},
        {QRegularExpression(QStringLiteral("^sox ended with exit code -?\\d+$")),
         QStringLiteral("sox stopped before it was done")},
        {QRegularExpression(QStringLiteral("^the disk or folder is full: no room is left in (.+)$")),
         QStringLiteral("no space left on the disk of \\1")},
    };
    for (const auto& [pattern, words] : reasons) {
        const QRegularExpressionMatch match = pattern.match(reason);
        if (match.hasMatch()) {
            QString plain = words;
            return plain.replace(QStringLiteral("\\1"), match.captured(1));
        }
    }
    return reason;
}

// The system's cause at the end of a line of sox's, in plain words; empty when it names none
// that is known.
QString CauseInPlainWords(const QString& line)
{
    static const QList<std::pair<QString, QString>> causes{
        {QStringLiteral("No such file or directory"), QStringLiteral("file not found")},
        {QStringLiteral("Disk quota exceeded"), QStringLiteral("your disk quota is used up")},
        {QStringLiteral("File too large"), QStringLiteral("the file is larger than this system allows")},
        {QStringLiteral("Read-only file system"), QStringLiteral("the disk is read-only")},
        {QStringLiteral("Permission denied"), QStringLiteral("you have no permission for it or its folder")},
        {QStringLiteral("Operation not permitted"), QStringLiteral("you have no permission for it or its folder")},
        {QStringLiteral("Input/output error"), QStringLiteral("the disk could not be read or written")},
        {QStringLiteral("Is a directory"), QStringLiteral("it is a folder")},
    };
    for (const auto& [cause, words] : causes)
        if (line.endsWith(cause))
            return words;
    return {};
}

// sox's own line ("formats: can't open output file `/m/x.mp3': No space left on device") names
// the file it concerns between quotes, and the system's cause at its end.
QString SoxLineInPlainWords(const QString& line)
{
    static const QRegularExpression output(QStringLiteral("can't open output file `([^']*)'"));
    if (const QRegularExpressionMatch file = output.match(line); file.hasMatch()) {
        const QString folder = FolderOfPath(file.captured(1));
        if (line.endsWith(QStringLiteral("No space left on device")))
            return NoSpaceOn(folder);
        // A file that cannot be made is missing nothing but its folder, or the right to write in it.
        const QString cause = line.endsWith(QStringLiteral("No such file or directory"))
                                  ? QStringLiteral("the folder cannot hold files")
                                  : CauseInPlainWords(line);
        return QStringLiteral("the result could not be saved in %1").arg(folder)
               + (cause.isEmpty() ? QString() : QStringLiteral(": ") + cause);
    }
    if (line.endsWith(QStringLiteral("No space left on device")))
        return QStringLiteral("the disk is full");
    if (const QString cause = CauseInPlainWords(line); !cause.isEmpty())
        return cause;
    // An input sox cannot open for a cause it does not name is one it cannot read as audio.
    if (line.contains(QStringLiteral("can't open input file")) || line.contains(QStringLiteral("no handler for")))
        return NotMp3;
    return QStringLiteral("sox could not convert it");
}
}  // namespace

QString PlainReason(const QString& reason)
{
    // sox's lines start with the name of its part that failed ("formats: ", "sox: ").
    static const QRegularExpression soxLine(QStringLiteral("^\\w[\\w-]*: "));
    return soxLine.match(reason).hasMatch() ? SoxLineInPlainWords(reason) : OwnReasonInPlainWords(reason);
}

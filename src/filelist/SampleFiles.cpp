// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/SampleFiles.h"

#include "platform/FolderWalk.h"
#include "filelist/FileListView.h"
#include "platform/PathUtils.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace {
// Appended to the program folder, which is expected without a trailing "/".
const QString SampleFolderName = QStringLiteral("/Samples");
// The scrambling key is built in; a "SampleKey" stored in the settings takes its place.
const QString SampleKeySetting = QStringLiteral("SampleKey");
const QString DefaultSampleKey = QStringLiteral("marigold");
const QString NotRecorded = QStringLiteral("False");
const QString OpenFolderQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored "
    "(so that you can view them before working with them)?");

// The stored "SampleKey" setting, if present, is used in place of the built-in key, for scrambling
// and unscrambling alike.
QString SampleKey()
{
    return GetSetting(SampleKeySetting, DefaultSampleKey);
}

// Walks the text's bytes and the key's bytes side by side, the key over and over.
template <typename Shift>
QByteArray ShiftBytes(const QByteArray& bytes, const QString& key, Shift shift)
{
    const QByteArray keyBytes = key.toUtf8();
    QByteArray shifted(bytes.size(), '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Events are processed after every byte, keeping the window responsive while a long list
        // of paths is shifted.
        QCoreApplication::processEvents();
        const int code = static_cast<unsigned char>(bytes.at(i));
        // The key's bytes repeat: with a 3-byte key, text byte 4 uses key byte 1 again.
        const int keyCode = keyBytes.isEmpty() ? 0 : static_cast<unsigned char>(keyBytes.at(i % keyBytes.size()));
        // The shift returns 0 to 255, so the cast keeps it in one byte.
        shifted[i] = static_cast<char>(shift(code, keyCode));
    }
    return shifted;
}
}  // namespace

QString ScrambleText(const QString& text, const QString& key)
{
    // Each shifted byte becomes one Latin-1 character, so the text can be stored as a plain string
    // setting.
    return QString::fromLatin1(ShiftBytes(text.toUtf8(), key, [](int code, int keyCode) {
        const int value = code + keyCode;
        // Sums above 255 wrap by 255: byte 200 with key byte 100 gives 300, stored as 45.
        return value > 255 ? value - 255 : value;
    }));
}

QString UnscrambleText(const QString& text, const QString& key)
{
    // toLatin1 turns each character back into the byte ScrambleText produced.
    return QString::fromUtf8(ShiftBytes(text.toLatin1(), key, [](int code, int keyCode) {
        const int value = code - keyCode;
        // Undoes the wrap: 45 minus 100 is -55, plus 255 gives 200 again, and fromUtf8 rebuilds
        // the text from those bytes.
        return value < 1 ? value + 255 : value;
    }));
}

void SaveSampleSnapshot(const QString& programFolder)
{
    const QString folder = programFolder + SampleFolderName;
    QStringList paths;
    for (const QString& name : ListFilesInFolder(folder, QStringLiteral("*.*")))
        paths.append(folder + u'/' + name);
    // The paths are joined with "|", the separator LoadSampleFiles splits on.
    SaveSetting(SettingKey::Snapshot, ScrambleText(paths.join(u'|'), SampleKey()));
}

void LoadSampleFiles(FileListView& list, Dialogs& dialogs, const QString& title, const QString& programFolder)
{
    // When no snapshot is stored, the fallback text is unscrambled too and split like a record;
    // its piece is kept only if it names an existing file.
    const QString record = UnscrambleText(GetSetting(SettingKey::Snapshot, NotRecorded), SampleKey());
    for (const QString& path : record.split(u'|')) {
        // The existence check drops samples deleted since the snapshot; the ListContains check
        // keeps a second load from listing a file twice.
        if (FileExists(path) && !list.ListContains(path))
            list.Append(path);
    }
    // Asked after the files are added, whatever the answer.
    if (dialogs.AskYesNo(title, OpenFolderQuestion))
        QDesktopServices::openUrl(QUrl::fromLocalFile(programFolder + SampleFolderName + u'/'));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The per-user store of the user's choices: application "Quillane", section "Brevanto".
// Values are texts; readers convert them. Every write reaches the store at once, and a write
// the store does not keep throws ApplicationError.

namespace SettingKey {
inline const QString OutputFolder = QStringLiteral("Output Folder");
// The bass amount; the stored key keeps the name it has always had.
inline const QString Bass = QStringLiteral("Gain");
inline const QString Treble = QStringLiteral("Treble");
inline const QString Kbps = QStringLiteral("kbps");
inline const QString Option1 = QStringLiteral("Option1");
inline const QString Option2 = QStringLiteral("Option2");
inline const QString LastFolderDot = QStringLiteral("LastFolderDot");
inline const QString Extension = QStringLiteral("Extension");
inline const QString LastFolder = QStringLiteral("LastFolder");
inline const QString Snapshot = QStringLiteral("Snapshot");
inline const QString KeepOriginals = QStringLiteral("Keep Originals");
// The folder of the files last added with "Add MP3 File(s)", where its dialog opens next.
inline const QString AddFilesFolder = QStringLiteral("Add Files Folder");
}  // namespace SettingKey

QString GetSetting(const QString& key, const QString& defaultValue);
void SaveSetting(const QString& key, const QString& value);
// The file that holds the store, for telling the user which file could not be written.
QString SettingsFileName();

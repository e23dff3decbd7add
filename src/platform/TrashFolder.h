// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// One file's place in a Trash: the file under "files" and its description under "info", which
// the desktop's file manager reads to show it and to put it back.
struct TrashEntry {
    QString filePath;  // <trash>/files/NAME
    QString infoPath;  // <trash>/info/NAME.trashinfo
};

// The user's Trash for the files of one disk, as desktops share it: the home Trash
// ($XDG_DATA_HOME/Trash) for the disk that holds it, else the disk's own at its top folder
// ($topdir/.Trash/$uid when $topdir/.Trash is a real folder with the sticky bit, else
// $topdir/.Trash-$uid). A file always goes to the Trash of its own disk, so that it moves there
// by a new name, never by a copy of its bytes.
class TrashFolder {
public:
    // The Trash for the file at `path`, its folders made when missing; Problem() says why
    // there is none that can be used.
    static TrashFolder For(const QString& path);

    bool IsUsable() const { return problem_.isEmpty(); }
    const QString& Problem() const { return problem_; }
    const QString& Folder() const { return folder_; }

    // Takes a free name in the Trash for `original` and writes its description there first,
    // made only where none stands, and through to the disk; nothing (with `error`) when it could not.
    std::optional<TrashEntry> Reserve(const QString& original, const QDateTime& deleted, QString* error) const;

private:
    QString folder_;
    QString topFolder_;  // empty for the home Trash, whose descriptions hold absolute paths
    QString problem_;
};

// Gives the file at `original` a second name at `entry.filePath`, written through to the disk,
// while it still stands at its own name; where the disk has no second names (exFAT, FAT), a
// copy of its bytes whose content must be `content`. Returns why it could not, else an empty
// text; then nothing of it stands in the Trash.
QString KeepInTrash(const QString& original, const TrashEntry& entry, const QByteArray& content);

// Removes an entry that is no longer needed: the file that was not replaced after all.
void Withdraw(const TrashEntry& entry);

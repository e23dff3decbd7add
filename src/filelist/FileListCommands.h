// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FolderWalk.h"
#include "frontend/Dialogs.h"

#include <QString>
#include <QStringList>
#include <utility>

class BusyPointer;
class FileListView;

// The file list's commands: adding files, a folder's files, drops and the sample files,
// removing entries, reordering them and clearing the list. Every one of them is refused while
// the hourglass shows: a batch reads the list while it runs. Once `stopped` answers true (the
// window has closed), a folder walk ends and adds nothing.
class FileListCommands {
public:
    FileListCommands(FileListView& list, Dialogs& dialogs, BusyPointer& busy, QString programFolder,
                     WalkStopped stopped);
    // The caption of the commands' message boxes; the window knows it only once it has loaded.
    void SetTitle(QString title) { title_ = std::move(title); }

    void PushButton1_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void ListView1_OLEDragDrop(const QStringList& paths);
    // Removes the selected entries (Delete key or double-click).
    void RemoveSelectedEntries();

private:
    FileListView& list_;
    Dialogs& dialogs_;
    BusyPointer& busy_;
    QString title_;
    QString programFolder_;
    WalkStopped stopped_;
};

#pragma once

#include "platform/AddFolder.h"
#include "platform/Dialogs.h"

#include <QString>
#include <QStringList>
#include <functional>

class BusyPointer;
class FileListView;

// The file list's commands: adding files, a folder's files, drops and the sample files,
// removing an entry and clearing the list. The title is asked for each time it is shown,
// since the window sets it during start-up; once `stopped` answers true (the window has
// closed), a folder walk ends and adds nothing.
class FileListCommands {
public:
    FileListCommands(FileListView& list, Dialogs& dialogs, BusyPointer& busy, std::function<QString()> title,
                     QString programFolder, WalkStopped stopped);

    void PushButton1_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void ListView1_OLEDragDrop(const QStringList& paths);
    // Removes the selected entry (Delete key or double-click); refused while busy.
    void RemoveSelectedEntry();

private:
    FileListView& list_;
    Dialogs& dialogs_;
    BusyPointer& busy_;
    std::function<QString()> title_;
    QString programFolder_;
    WalkStopped stopped_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/FileListCommands.h"

#include "filelist/BusyPointer.h"
#include "filelist/FileListView.h"
#include "frontend/ApplicationErrorBox.h"
#include "settings/SettingsStore.h"

namespace {
const QString ExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)");
const QString FolderPrompt = QStringLiteral("Please select folder:");
}  // namespace

void FileListCommands::PushButton3_Click()
{
    if (busy_.IsBusy())
        return;
    NumberedProcedure procedure(ApplicationErrorBoxes(dialogs_, ErrorLocation::PushButton3_Click));
    QString extension;
    QString folder;
    QStringList folders;
    procedure.Line(100, [&] {
        // The last saved extension is offered, or "mp3" the first time.
        extension = dialogs_.InputBox(title_, ExtensionPrompt,
                                      GetSetting(SettingKey::Extension, QStringLiteral("mp3")));
    });
    // An empty answer, from cancelling or clearing the box, ends the command before any setting
    // changes.
    if (extension.isEmpty())
        return;
    // Saved before the folder is asked for, so cancelling the folder still keeps the new
    // extension.
    procedure.Line(102, [&] { SaveSetting(SettingKey::Extension, extension); });
    procedure.Line(104, [&] {
        folder = dialogs_.BrowseForFolder(FolderPrompt, GetSetting(SettingKey::LastFolder, QString()));
    });
    if (folder.isEmpty())
        return;
    procedure.Line(106, [&] { SaveSetting(SettingKey::LastFolder, folder); });
    // Turns on the busy state that makes the other commands and list edits refuse while the walk
    // runs.
    procedure.Line(108, [&] { busy_.SetBusyPointer(true); });
    procedure.Line(110, [&] {
        // The walk starts from the chosen folder with a trailing "/"; AppendSubfolders adds the
        // folders below it to the same list.
        folders = QStringList{folder + u'/'};
        // Failures inside the walk are reported under the walk's own location, not this command's.
        AppendSubfolders(folders, true, ApplicationErrorBoxes(dialogs_, ErrorLocation::GetSubDirectories2016), stopped_);
    });
    procedure.Line(112, [&] {
        // A walk cut short by the closing window adds nothing.
        if (stopped_())
            return;
        // The pattern is built from the answer: "mp3" gives "*.mp3", "*" gives "*.*".
        for (const QString& path : FilesOfFolders(folders, QStringLiteral("*.") + extension))
            list_.Append(path);
    });
    // The early return in step 112 leaves only that step's lambda, so this step still runs and the
    // pointer goes back after a stopped walk too.
    procedure.Line(114, [&] { busy_.SetBusyPointer(false); });
}

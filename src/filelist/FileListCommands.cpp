// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/FileListCommands.h"

#include "filelist/BusyPointer.h"
#include "filelist/DropHandler.h"
#include "filelist/FileListView.h"
#include "filelist/SampleFiles.h"
#include "frontend/ApplicationErrorBox.h"

// Keeps references to the list, dialogs and busy pointer, so each of them must outlive these
// commands; the folder and stop check are owned copies.
FileListCommands::FileListCommands(FileListView& list, Dialogs& dialogs, BusyPointer& busy, QString programFolder,
                                   WalkStopped stopped)
    : list_(list), dialogs_(dialogs), busy_(busy), programFolder_(std::move(programFolder)), stopped_(std::move(stopped))
{
    // The list gets the same busy pointer the commands check, so drags and drops onto it are
    // turned away during a batch as well.
    list_.RefuseEditsWhileBusy(busy_);
}

void FileListCommands::RemoveSelectedEntries()
{
    if (busy_.IsBusy())
        return;
    // An empty list has nothing selected, so removal ends here.
    if (list_.Count() == 0)
        return;
    list_.RemoveSelected();
}

void FileListCommands::PushButton4_Click()
{
    if (busy_.IsBusy())
        return;
    // A step that fails inside procedure.Line is reported in the "Application Error" box with this
    // location and the step's number, here 100.
    NumberedProcedure procedure(ApplicationErrorBoxes(dialogs_, ErrorLocation::PushButton4_Click));
    procedure.Line(100, [&] { list_.Clear(); });
}

void FileListCommands::PushButton5_Click()
{
    if (busy_.IsBusy())
        return;
    NumberedProcedure procedure(ApplicationErrorBoxes(dialogs_, ErrorLocation::PushButton5_Click));
    // The message boxes use title_, which stays empty until SetTitle has been called.
    procedure.Line(100, [&] { LoadSampleFiles(list_, dialogs_, title_, programFolder_); });
}

void FileListCommands::ListView1_OLEDragDrop(const QStringList& paths)
{
    if (busy_.IsBusy())
        return;
    // Passes stopped_ on, so a folder walk inside the drop can end when the window closes.
    AddDroppedPaths(list_, paths, dialogs_, stopped_);
}

/*
 * Wires the add-folder and sample buttons and paths dropped on the list to Form1's handlers.
 * Samples load from the program folder inside a numbered procedure, and dropped paths go to
 * AddDroppedPaths with a check of closed_, which closeEvent sets.
 */
#include "platform/ErrorReport.h"
#include "app/Form1.h"
#include "filelist/DropHandler.h"
#include "filelist/FileListView.h"
#include "filelist/SampleFiles.h"

#include <QPushButton>

void Form1::ConnectFolderHandlers()
{
    connect(addFolderButton_, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(samplesButton_, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(fileList_, &FileListView::PathsDropped, this, &Form1::ListView1_OLEDragDrop);
}

void Form1::PushButton5_Click()
{
    NumberedProcedure procedure(dialogs_, ErrorLocation::PushButton5_Click);
    procedure.Line(100, [&] { LoadSampleFiles(*fileList_, dialogs_, ApplicationTitle(), programFolder_); });
}

void Form1::ListView1_OLEDragDrop(const QStringList& paths)
{
    AddDroppedPaths(*fileList_, paths, dialogs_, [this] { return closed_; });
}

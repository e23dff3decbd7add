/*
 * Wires the add-files and clear buttons and the list's remove request to Form1's own handlers.
 * Removing the selection does nothing while busy or when the list is empty, and clearing runs as a
 * numbered procedure that reports its errors.
 */
#include "platform/ErrorReport.h"
#include "app/Form1.h"
#include "filelist/FileListView.h"

#include <QPushButton>

void Form1::ConnectFileListHandlers()
{
    connect(addFilesButton_, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(clearButton_, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(fileList_, &FileListView::RemoveSelectedRequested, this, &Form1::RemoveSelectedEntry);
}

void Form1::RemoveSelectedEntry()
{
    if (IsBusy())
        return;
    if (fileList_->Count() == 0)
        return;
    fileList_->RemoveSelected();
}

void Form1::PushButton4_Click()
{
    NumberedProcedure procedure(dialogs_, ErrorLocation::PushButton4_Click);
    procedure.Line(100, [&] { fileList_->Clear(); });
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1.h"
#include "filelist/FileListView.h"

#include <QPushButton>

// The lambdas hold the raw pointer from fileListCommands_, so that object must exist before this
// runs and stay alive while these connections can fire.
void Form1::ConnectFileListHandlers()
{
    FileListCommands* commands = fileListCommands_.get();
    connect(addFilesButton_, &QPushButton::clicked, this, [commands] { commands->PushButton1_Click(); });
    connect(addFolderButton_, &QPushButton::clicked, this, [commands] { commands->PushButton3_Click(); });
    connect(clearButton_, &QPushButton::clicked, this, [commands] { commands->PushButton4_Click(); });
    connect(samplesButton_, &QPushButton::clicked, this, [commands] { commands->PushButton5_Click(); });
    connect(fileList_, &FileListView::PathsDropped, this,
            [commands](const QStringList& paths) { commands->ListView1_OLEDragDrop(paths); });
    connect(fileList_, &FileListView::RemoveSelectedRequested, this, [commands] { commands->RemoveSelectedEntries(); });
}

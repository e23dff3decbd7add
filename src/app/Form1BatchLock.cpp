// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BatchLock.h"
#include "app/Form1.h"
#include "app/StopQuestion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

Form1::~Form1() = default;

// Everything that would change the list or the choices is locked while a batch runs; the list
// itself stays live, to be read and scrolled, and refuses its commands.
void Form1::SetUpBatchLock()
{
    batchLock_ = std::make_unique<BatchLock>(
        QList<QWidget*>{addFilesButton_, addFolderButton_, startButton_, clearButton_, samplesButton_, bassSlider_,
                        trebleSlider_, bitrateBox_, saveToFolderOption_, saveBesideOriginalOption_, keepOriginalsBox_,
                        outputFolderBox_, browseButton_},
        QList<QAction*>{undoAction_});
}

void Form1::ShowBatchState()
{
    batchLock_->Follow(job_ ? job_->state() : BatchState::Idle);
    ShowBusyPointer();
}

void Form1::AskToStopConverting()
{
    if (!IsConverting())
        return;
    if (AskToStop(dialogs_, applicationTitle_, filesLeft_->Paths()))
        job_->stop(true);
}

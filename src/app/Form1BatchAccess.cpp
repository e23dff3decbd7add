// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CaptionProgressBar.h"
#include "app/Form1.h"
#include "filelist/FileListView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

int Form1::BassAmount() const { return bassSlider_->value(); }
int Form1::TrebleAmount() const { return trebleSlider_->value(); }
int Form1::BitrateIndex() const { return bitrateBox_->currentIndex(); }
QString Form1::BitrateText() const { return bitrateBox_->currentText(); }
bool Form1::SaveToFolderSelected() const { return saveToFolderOption_->isChecked(); }
bool Form1::SaveBesideOriginalSelected() const { return saveBesideOriginalOption_->isChecked(); }
QString Form1::OutputFolderText() const { return outputFolderBox_->text(); }
int Form1::FileCount() const { return fileList_->Count(); }
QString Form1::FileText(int index) const { return fileList_->ItemText(index); }

double Form1::ProgressValue() const { return progressBar_->ExactValue(); }
void Form1::SetProgressValue(double value)
{
    progressBar_->SetExactValue(value);
    if (IsConverting())
        notifier_.ShowProgress(value / 100);
}
QString Form1::ProgressCaption() const { return progressBar_->Caption(); }
void Form1::SetProgressCaption(const QString& caption) { progressBar_->SetCaption(caption); }

bool Form1::IsBusy() const
{
    return cursor().shape() == Qt::WaitCursor;
}

void Form1::SetBusyPointer(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        setCursor(Qt::ArrowCursor);
}

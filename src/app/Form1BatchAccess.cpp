// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1.h"
#include "batch/ConversionRequest.h"
#include "filelist/FileListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

ConversionRequest Form1::RequestFromControls(const QList<int>& rows) const
{
    ConversionRequest request;
    request.bass = bassSlider_->value();
    request.treble = trebleSlider_->value();
    // A "kbps" entry gives its number; the first entry, none selected, or a typed text that
    // is not one asks for each input's own rate.
    request.bitrate = bitrateBox_->currentIndex() > 0 ? BitrateChoiceOfEntry(bitrateBox_->currentText())
                                                      : BitrateChoice::SameAsInput();
    request.inPlace = !saveToFolderOption_->isChecked();
    request.keepOriginals = keepOriginalsBox_->isChecked();
    request.folder = outputFolderBox_->text();
    const QList<int> listRows = RowsOrEvery(rows);
    for (const int row : listRows)
        request.files.append(fileList_->ItemText(row));
    // Each file's entry is read as the list is when the file starts; past the batch's entries,
    // past the list's end.
    request.entryWhenStarted = [list = fileList_, listRows](int index) {
        return list->ItemText(index >= 1 && index <= listRows.size() ? listRows.at(index - 1) : list->Count() + 1);
    };
    return request;
}

QList<int> Form1::RowsOrEvery(const QList<int>& rows) const
{
    if (!rows.isEmpty())
        return rows;
    QList<int> every;
    for (int index = 1; index <= fileList_->Count(); ++index)
        every.append(index);
    return every;
}

bool Form1::IsBusy() const
{
    return IsConverting() || listBusy_;
}

void Form1::SetBusyPointer(bool busy)
{
    listBusy_ = busy;
    ShowBusyPointer();
}

void Form1::ShowBusyPointer()
{
    setCursor(IsBusy() ? Qt::WaitCursor : Qt::ArrowCursor);
}

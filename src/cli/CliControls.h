// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliChoices.h"
#include "cli/PathList.h"
#include "convert/BatchInterfaces.h"

#include <QList>

// The command line's choices in the place of the window's controls, over a fixed list of files.
class CliControls : public BatchControls {
public:
    CliControls(const CliChoices& choices, QList<FileToConvert> files) : choices_(choices), files_(std::move(files)) {}

    int BassAmount() const override { return choices_.bass; }
    int TrebleAmount() const override { return choices_.treble; }
    int BitrateIndex() const override;
    QString BitrateText() const override { return choices_.bitrateEntry; }
    bool SaveToFolderSelected() const override { return !choices_.inPlace; }
    bool SaveBesideOriginalSelected() const override { return choices_.inPlace; }
    QString OutputFolderText() const override { return choices_.outputFolder; }
    // With --keep-folders, the output folder followed by the folders that hold the file below
    // the folder given.
    QString OutputFolderTextFor(int index) const override;
    int FileCount() const override { return int(files_.size()); }
    QString FileText(int index) const override { return File(index).path; }
    const QList<FileToConvert>& Files() const { return files_; }

private:
    // Entry `index` (1-based); throws ApplicationError(ErrorText::SubscriptOutOfRange) past the end.
    const FileToConvert& File(int index) const;

    const CliChoices& choices_;
    QList<FileToConvert> files_;
};

#pragma once

#include "cli/CliChoices.h"
#include "convert/BatchInterfaces.h"

#include <QStringList>

// The command line's choices in the place of the window's controls, over a fixed list of files.
class CliControls : public BatchControls {
public:
    CliControls(const CliChoices& choices, QStringList files) : choices_(choices), files_(std::move(files)) {}

    int BassAmount() const override { return choices_.bass; }
    int TrebleAmount() const override { return choices_.treble; }
    int BitrateIndex() const override;
    QString BitrateText() const override { return choices_.bitrateEntry; }
    bool SaveToFolderSelected() const override { return !choices_.inPlace; }
    bool SaveBesideOriginalSelected() const override { return choices_.inPlace; }
    QString OutputFolderText() const override { return choices_.outputFolder; }
    int FileCount() const override { return int(files_.size()); }
    QString FileText(int index) const override;

private:
    const CliChoices& choices_;
    QStringList files_;
};

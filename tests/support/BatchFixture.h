// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScriptedDialogs.h"
#include "convert/BatchConversion.h"
#include "convert/BatchInterfaces.h"
#include "platform/ApplicationError.h"
#include "platform/PathUtils.h"

#include <QList>
#include <QStringList>

// The closing message's headings of its lists of files.
inline const QString NotConvertedHeading = QStringLiteral("These files could not be converted:\n");
inline const QString WithProblemHeading = QStringLiteral("These files were converted, with a problem:\n");

// A file as the closing message lists it: its name, its folder and the reason, and sox's own
// line beneath when the reason was one of sox's.
inline QString ListedFile(const QString& path, const QString& reason, const QString& soxLine = QString())
{
    QString line = FileNameOfPath(path) + QStringLiteral(" (in ") + FolderOfPath(path) + QStringLiteral("): ") + reason;
    if (!soxLine.isEmpty())
        line += QStringLiteral("\n    sox said: ") + soxLine;
    return line;
}

// The window's choices as plain values, for driving the batch without a window.
struct ListedControls : BatchControls {
    int bass = 0;
    int treble = 0;
    QString bitrate = QStringLiteral("128 kbps");  // a "kbps" entry, or "Same bit rate as input file"
    bool saveToFolder = true;
    QString folder;
    QStringList files;

    int BassAmount() const override { return bass; }
    int TrebleAmount() const override { return treble; }
    int BitrateIndex() const override { return bitrate.contains(QStringLiteral("kbps")) ? 1 : 0; }
    QString BitrateText() const override { return bitrate; }
    bool SaveToFolderSelected() const override { return saveToFolder; }
    bool SaveBesideOriginalSelected() const override { return !saveToFolder; }
    QString OutputFolderText() const override { return folder; }
    int FileCount() const override { return int(files.size()); }
    QString FileText(int index) const override
    {
        if (index < 1 || index > files.size())
            throw ApplicationError(ErrorText::SubscriptOutOfRange);
        return files.at(index - 1);
    }
};

// Records every caption and value shown, and passes them on to `inner` when there is one.
struct RecordingProgress : BatchProgress {
    explicit RecordingProgress(BatchProgress* inner = nullptr) : inner(inner) {}

    BatchProgress* inner;
    double value = 0;
    QString caption = QStringLiteral("Progress Bar");
    bool busy = false;
    QStringList captions;
    QList<double> values;
    QList<bool> pointers;

    double ProgressValue() const override { return inner ? inner->ProgressValue() : value; }
    void SetProgressValue(double newValue) override
    {
        value = newValue;
        values.append(newValue);
        if (inner)
            inner->SetProgressValue(newValue);
    }
    QString ProgressCaption() const override { return inner ? inner->ProgressCaption() : caption; }
    void SetProgressCaption(const QString& newCaption) override
    {
        caption = newCaption;
        captions.append(newCaption);
        if (inner)
            inner->SetProgressCaption(newCaption);
    }
    void SetBusyPointer(bool newBusy) override
    {
        busy = newBusy;
        pointers.append(newBusy);
        if (inner)
            inner->SetBusyPointer(newBusy);
    }
};

// Runs one batch over the choices in `controls` without a window and returns the texts of the
// message boxes it showed.
inline QStringList RunBatch(BatchControls& controls)
{
    RecordingProgress progress;
    ScriptedDialogs dialogs;
    const QString title = QStringLiteral("Brevanto");
    BatchConversion(controls, progress, dialogs, title).Run();
    return dialogs.MessageTexts();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the batch reads from the window, at the moment each step needs it.
class BatchControls {
public:
    virtual ~BatchControls() = default;

    virtual int BassAmount() const = 0;     // Slider1, -40 to 40
    virtual int TrebleAmount() const = 0;   // Slider2, -40 to 40
    virtual int BitrateIndex() const = 0;   // Combo1's selected entry; -1 when none is selected
    virtual QString BitrateText() const = 0;
    virtual bool SaveToFolderSelected() const = 0;       // Option1
    virtual bool SaveBesideOriginalSelected() const = 0; // Option2
    virtual QString OutputFolderText() const = 0;        // Text1
    // The output folder for entry `index`'s result: the one of Text1, unless a front end that
    // keeps the inputs' folders below it gives each file its own (inside that one, existing).
    virtual QString OutputFolderTextFor([[maybe_unused]] int index) const { return OutputFolderText(); }
    virtual int FileCount() const = 0;
    // The text of entry `index` (1-based); throws ApplicationError(ErrorText::SubscriptOutOfRange) past the end.
    virtual QString FileText(int index) const = 0;
};

// What the batch and the process runner show on the window while they work.
class BatchProgress {
public:
    virtual ~BatchProgress() = default;

    virtual double ProgressValue() const = 0;
    // Values above 100 are shown as 100.
    virtual void SetProgressValue(double value) = 0;
    virtual QString ProgressCaption() const = 0;
    virtual void SetProgressCaption(const QString& caption) = 0;
    // The hourglass over the whole window while a batch runs; the arrow afterwards.
    virtual void SetBusyPointer(bool busy) = 0;
    // The batch is done with list entry `index` (1-based), whose text is `inputPath`: `failure`
    // says why it was not converted, `problem` what went wrong around a saved result; both are
    // empty when it converted cleanly. Not called for a file that a stopped batch left. The
    // window shows all of it in its closing message instead.
    virtual void FileFinished([[maybe_unused]] int index, [[maybe_unused]] const QString& inputPath,
                              [[maybe_unused]] const QString& failure, [[maybe_unused]] const QString& problem)
    {
    }
    // The batch left list entry `index` as it is on purpose, for `reason` (it was converted
    // already); it counts as finished.
    virtual void FileSkipped([[maybe_unused]] int index, [[maybe_unused]] const QString& inputPath,
                             [[maybe_unused]] const QString& reason)
    {
    }
    // The batch has ended; `summary` is the first line of its closing message, which follows.
    virtual void BatchEnded([[maybe_unused]] const QString& summary) {}
};

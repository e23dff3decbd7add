// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The bit rate the results are written at: a number of kilobits per second, or each input's own
// rate, probed when its file starts.
struct BitrateChoice {
    QString kbps;  // as sox takes it ("128"); empty for the input's own rate

    static BitrateChoice SameAsInput() { return {}; }
    static BitrateChoice Kbps(const QString& kbps) { return {kbps}; }
    bool IsSameAsInput() const { return kbps.isEmpty(); }
    // The choice in the words of the bit-rate entries ("128 kbps", "Same bit rate as input file").
    QString Text() const;

    bool operator==(const BitrateChoice&) const = default;
};

// The choice that a bit-rate entry's text makes: the number of a "kbps" text, else the input's
// own rate.
BitrateChoice BitrateChoiceOfEntry(const QString& text);

class StagedTools;

// A batch as the user asked for it, taken when it starts: the changes, the bit rate, where the
// results go, the files and how many are converted at once.
struct ConversionRequest {
    int bass = 0;    // -40 to 40 dB
    int treble = 0;  // -40 to 40 dB
    BitrateChoice bitrate;
    bool inPlace = false;  // each result beside its input (replacing it), else in `folder`
    // In place, each replaced input goes to the Trash, and the batch can be taken back.
    bool keepOriginals = false;
    QString folder;        // the output folder's text, joined to the names as it stands
    // Per entry, the folder its result goes to instead of `folder` (for a front end that keeps
    // the inputs' folders below it); empty: `folder` for every entry.
    QStringList folders;
    QStringList files;  // the list's entries as the batch starts
    // Reads entry `index` (1-based) when its file starts, as the list then is; throws
    // ApplicationError past the list's end. Unset: the entry of `files`.
    std::function<QString(int index)> entryWhenStarted;
    // Per entry (for a front end that keeps a record of its results in chosen folders), the
    // result an earlier batch made of the same content with the same choices in the entry's
    // result folder: the new result replaces it under its name instead of taking a numbered
    // name beside it. Empty, or an empty text: none.
    QStringList earlierResults;
    // In a chosen folder, an older file at a result's name that is not that entry's earlier
    // result is kept, and the result takes a numbered name, as beside another input.
    bool keepOlderFiles = false;
    int jobs = 1;  // files converted at once
    // The tools a front end has staged for its whole run already; unset, the batch stages its own.
    std::shared_ptr<const StagedTools> tools;

    int FileCount() const { return int(files.size()); }
    // The output folder for entry `index`'s result.
    QString FolderFor(int index) const;
    // Entry `index`'s earlier result; empty when there is none.
    QString EarlierResultFor(int index) const
    {
        return index >= 1 && index <= earlierResults.size() ? earlierResults.at(index - 1) : QString();
    }
    // Entry `index` as it is when its file starts.
    QString EntryWhenStarted(int index) const;
};

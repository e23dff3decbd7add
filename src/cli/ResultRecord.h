// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/BatchJournal.h"
#include "batch/RecordSeal.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QString>

#include <optional>

// The per-user record of the results brevanto-cli saved in chosen folders (the file "results"
// beside the record of batches, $XDG_STATE_HOME/brevanto): for each result, what its input
// held and what it holds itself (strong hashes of their bytes), the choices it was made with,
// and where it stands. A run finds its own earlier results by that, never by their names: a
// result counts only while its file still holds what was saved, for an input that holds what
// it held then, converted with the same choices. Each line carries the seal of the record of
// batches; a damaged or foreign line is not believed.
class ResultRecord {
public:
    // The record in `folder` (by default the folder of the record of batches).
    explicit ResultRecord(QString folder = BatchJournal::DefaultFolder());

    // The result in `resultFolder` that an earlier run made of an input holding `input`,
    // converted with `choices`, and that still holds what it held then; empty when there is none.
    QString EarlierResult(const QByteArray& input, const ConversionChoices& choices, const QString& resultFolder);

    // Records that the result at `resultPath` was made of an input holding `input` with
    // `choices`: kept for the next call of Save. What the result holds is read meanwhile, on a
    // worker thread.
    void Add(const QByteArray& input, const ConversionChoices& choices, const QString& resultPath);
    // Writes what was added to the record, dropping the lines of results that are gone or
    // were replaced since; returns why it could not, else an empty text.
    QString Save();

private:
    struct Entry {
        QByteArray input;
        ConversionChoices choices;
        QString resultPath;
        QByteArray result;
        QByteArray line;  // its sealed line, as read
    };

    QList<Entry> Read();
    QByteArray LineOf(const Entry& entry) const;

    QString folder_;
    RecordSeal seal_;
    bool read_ = false;
    QHash<QByteArray, Entry> opened_;  // the lines whose seals were found good, as they were read
    QList<Entry> entries_;  // as read, latest last
    // Of those, the latest line for each result, which tells what stands there, by its input.
    QMultiHash<QByteArray, qsizetype> latestByInput_;
    QList<Entry> added_;
    QList<QFuture<std::optional<QByteArray>>> addedResults_;  // what each added result holds
};

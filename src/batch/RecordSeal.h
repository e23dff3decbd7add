// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The seal on each line of the record of batches: a keyed hash (HMAC-SHA-256) of the line and
// of the name of the record it stands in, under a key of the user's own that never leaves the
// record's folder. A line cut short, changed by hand, moved to another record or brought from
// another user or computer breaks its seal, and is not believed.
class RecordSeal {
public:
    // The key kept in `folder`; without one (none made yet), every seal is broken.
    explicit RecordSeal(const QString& folder);

    // Makes the key when there is none, written through to the disk; returns why it could
    // not, else an empty text.
    QString MakeKey();
    // The line for `object` in the record named `recordName`, sealed, with its line break.
    QByteArray Sealed(const QString& recordName, QJsonObject object) const;
    // The object of a sealed line; nothing when the line is damaged or its seal is broken.
    std::optional<QJsonObject> Opened(const QString& recordName, const QByteArray& line) const;

private:
    QByteArray SealOf(const QString& recordName, const QJsonObject& object) const;

    QString folder_;
    QString keyFile_;
    QByteArray key_;
};

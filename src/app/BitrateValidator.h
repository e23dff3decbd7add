// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QValidator>

// Lets the bit-rate box take only the texts of its entries. While the user types, the start of
// an entry is let through; a box left with one is completed: a number to its rate ("64" to
// "64 kbps"), another start to the first entry that begins with it, any letter case to the
// entry's own, and an empty box to the first entry.
class BitrateValidator : public QValidator {
public:
    BitrateValidator(QStringList entries, QObject* parent);

    State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

private:
    QStringList entries_;
};

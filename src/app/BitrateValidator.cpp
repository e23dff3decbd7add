// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BitrateValidator.h"

BitrateValidator::BitrateValidator(QStringList entries, QObject* parent)
    : QValidator(parent), entries_(std::move(entries))
{
}

QValidator::State BitrateValidator::validate(QString& input, int&) const
{
    // Only an exact match, letter case included, is Acceptable. A case-insensitive start of any
    // entry is Intermediate, and so is an empty box.
    if (entries_.contains(input))
        return Acceptable;
    for (const QString& entry : entries_)
        if (entry.startsWith(input, Qt::CaseInsensitive))
            return Intermediate;
    return Invalid;
}

void BitrateValidator::fixup(QString& input) const
{
    QString firstStarted;
    // With entries "640 kbps" and "64 kbps", the input "64" passes over "640 kbps", remembering
    // it, and takes "64 kbps".
    for (const QString& entry : entries_) {
        if (!entry.startsWith(input, Qt::CaseInsensitive))
            continue;
        // "64" is the whole number of "64 kbps", not the start of "640".
        if (entry.size() == input.size() || !entry.at(input.size()).isDigit()) {
            input = entry;
            return;
        }
        if (firstStarted.isEmpty())
            firstStarted = entry;
    }
    // With no whole-number match, the first entry begun wins; input that no entry begins with is
    // left unchanged.
    if (!firstStarted.isEmpty())
        input = firstStarted;
}

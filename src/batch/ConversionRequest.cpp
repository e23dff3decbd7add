// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ConversionRequest.h"

#include "batch/BitrateEntries.h"
#include "platform/ApplicationError.h"

#include <QRegularExpression>

// The input's own rate takes the words of the first bit-rate entry, so this text stays the same as
// that entry; a number such as "128" becomes "128 kbps".
QString BitrateChoice::Text() const
{
    return IsSameAsInput() ? BitrateEntries.first() : kbps + QStringLiteral(" kbps");
}

// Only a text containing lower-case "kbps" counts as a rate, since that check is case-sensitive.
// Tracing "128.50 kbps": removing "kbps" and trimming leaves "128.50", the match gives 128.5, and
// the choice is "128.5". A text such as "kbps" alone gives "0".
BitrateChoice BitrateChoiceOfEntry(const QString& text)
{
    static const QString kbps = QStringLiteral("kbps");
    if (!text.contains(kbps))
        return BitrateChoice::SameAsInput();
    // The leading decimal number, as its shortest decimal form; "0" when there is none.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch match = number.match(QString(text).remove(kbps, Qt::CaseInsensitive).trimmed());
    return BitrateChoice::Kbps(match.hasMatch() ? QString::number(match.captured().toDouble()) : QStringLiteral("0"));
}

// Index is 1-based; an index outside `folders`, including any index when `folders` is empty, falls
// back to `folder`.
QString ConversionRequest::FolderFor(int index) const
{
    return index >= 1 && index <= folders.size() ? folders.at(index - 1) : folder;
}

QString ConversionRequest::EntryWhenStarted(int index) const
{
    // A set reader decides the entry alone, with its own range rule.
    if (entryWhenStarted)
        return entryWhenStarted(index);
    if (index < 1 || index > files.size())
        throw ApplicationError(ErrorText::SubscriptOutOfRange);
    return files.at(index - 1);
}

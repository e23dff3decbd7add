// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ShellQuote.h"

#include <algorithm>

QString ShellQuotedWord(const QString& word)
{
    // Letters, digits and the marks that no POSIX shell expands, splits or ends a word at; a
    // leading "~" or "=" (zsh) would be expanded, so they are quoted wherever they stand.
    const auto plain = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               QStringView(u"_@%+:,./-").contains(c);
    };
    if (!word.isEmpty() && std::all_of(word.cbegin(), word.cend(), plain))
        return word;
    return u'\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

QString ShellQuoted(const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(ShellQuotedWord(word));
    return quoted.join(u' ');
}

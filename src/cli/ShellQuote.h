// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// `word` as a POSIX shell reads it back exactly: as it is when it holds only characters that
// no shell treats specially, else in single quotes, each single quote of it written '\''.
QString ShellQuotedWord(const QString& word);

// `words` as one command line that a POSIX shell reads back as exactly those words.
QString ShellQuoted(const QStringList& words);

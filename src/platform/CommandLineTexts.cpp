// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CommandLineTexts.h"

#include "platform/ChildFence.h"

#include <QHash>

#include <cerrno>
#include <cstdio>
#include <cstring>

QCommandLineOption HelpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Display this help and exit."));
}

QCommandLineOption VersionOption()
{
    return QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                              QStringLiteral("Output version information and exit."));
}

// Only the first mistake is returned. Values are skipped without being checked, so the parser
// still decides what they mean.
QString GnuOptionError(const QList<QCommandLineOption>& options, const QStringList& arguments)
{
    // Whether each name is an option's, and whether that option takes a value.
    QHash<QString, bool> takesValue;
    for (const QCommandLineOption& option : options)
        for (const QString& name : option.names())
            takesValue.insert(name, !option.valueName().isEmpty());
    // The loop starts at 1 to skip the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // After "--" nothing is an option, so no error can follow.
        if (argument == QStringLiteral("--"))
            return {};
        if (argument.startsWith(QStringLiteral("--"))) {
            const qsizetype equals = argument.indexOf(u'=');
            // "--bass=3" has `equals` 6, so the name is "bass". Without '=', the rest of the
            // argument is the name.
            const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
            // Names of one character are short options' names, so "--x" is unrecognized. The
            // message leaves out any "=value".
            if (name.size() < 2 || !takesValue.contains(name))
                return QStringLiteral("unrecognized option '%1'").arg(argument.left(equals < 0 ? argument.size() : equals));
            if (!takesValue.value(name) && equals >= 0)
                return QStringLiteral("option '--%1' doesn't allow an argument").arg(name);
            // A value-taking long option without '=' consumes the next argument. Running past the
            // end is an error.
            if (takesValue.value(name) && equals < 0 && ++i >= arguments.size())
                return QStringLiteral("option '--%1' requires an argument").arg(name);
            continue;
        }
        // Operands and a lone "-" are not options.
        if (!argument.startsWith(u'-') || argument.size() == 1)
            continue;
        const QString word = argument.mid(1);
        // A whole word that is a long name, like "-bass", is caught before it is split into
        // letters.
        if (word.size() > 1 && takesValue.contains(word))
            return QStringLiteral("unrecognized option '%1' (a long option takes two dashes: '-%1')").arg(argument);
        // "-jb" is read as a cluster of short options, one per character. The first one that takes
        // a value ends the word.
        for (qsizetype c = 0; c < word.size(); ++c) {
            const QString name = word.at(c);
            if (!takesValue.contains(name))
                return QStringLiteral("invalid option -- '%1'").arg(name);
            if (!takesValue.value(name))
                continue;
            // The rest of the word, or the next argument, is the value.
            if (c + 1 == word.size() && ++i >= arguments.size())
                return QStringLiteral("option requires an argument -- '%1'").arg(name);
            break;
        }
    }
    return {};
}

QString VersionText(const QString& program)
{
    return program + QStringLiteral(" " BREVANTO_VERSION "\n") + FileFenceLine() +
           QStringLiteral("\nCopyright (C) 2026 Quillane\n"
                                    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                                    "This is free software: you are free to change and redistribute it.\n"
                                    "There is NO WARRANTY, to the extent permitted by law.\n");
}

QString UsageErrorText(const QString& program, const QString& error)
{
    return QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, error);
}

namespace {
// The first error is kept so that a later success does not hide it.
int standardOutputError = 0;  // the first error writing standard output

void KeepStandardOutputError(bool failed)
{
    if (failed && standardOutputError == 0)
        standardOutputError = errno != 0 ? errno : EIO;
}
}  // namespace

void WriteStandardOutput(const QByteArray& bytes)
{
    // errno is cleared so a value left by an earlier call is not kept as this write's error.
    errno = 0;
    KeepStandardOutputError(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()));
    errno = 0;
    KeepStandardOutputError(std::fflush(stdout) != 0);
}

int CheckedStandardOutput(const QString& program, int status)
{
    errno = 0;
    // ferror also catches failures from writes made straight to stdout elsewhere.
    KeepStandardOutputError(std::fflush(stdout) != 0 || std::ferror(stdout));
    if (standardOutputError == 0)
        return status;
    const int error = standardOutputError;
    std::fprintf(stderr, "%s: write error: %s\n", qPrintable(program), std::strerror(error));
    // A nonzero status is kept. Success becomes 1.
    return status == 0 ? 1 : status;
}

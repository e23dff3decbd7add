// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowCommandLine.h"

#include "platform/CommandLineTexts.h"
#include "platform/NativeNames.h"
#include "platform/PathUtils.h"

// The options are kept as members, so WantsHelp and WantsVersion ask the parser about the very
// objects registered with it.
WindowCommandLine::WindowCommandLine() : helpOption_(HelpOption()), versionOption_(VersionOption())
{
    parser_.addOptions({helpOption_, versionOption_});
    parser_.setApplicationDescription(
        QStringLiteral("Raises or lowers the bass and treble of many MP3 files in one batch. The files and folders "
                       "named are added to the list as a drop of them adds them."));
    parser_.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("A file or folder to add to the list."),
                                  QStringLiteral("[PATH...]"));
}

// parse() rather than process() leaves the handling of errors to the caller. A GNU-style message
// is preferred whenever GnuOptionError returns one; otherwise the parser's own text is kept.
bool WindowCommandLine::Parse(const QStringList& arguments)
{
    if (parser_.parse(arguments))
        return true;
    const QString mistake = GnuOptionError({helpOption_, versionOption_}, arguments);
    errorText_ = mistake.isEmpty() ? parser_.errorText() : mistake;
    return false;
}

// Turns the raw argv bytes into strings through NativeArguments and parses them like any list.
bool WindowCommandLine::Parse(int argc, const char* const* argv)
{
    return Parse(NativeArguments(argc, argv));
}

// Each positional argument passes through AbsolutePath, keeping the order given.
QStringList WindowCommandLine::Paths() const
{
    QStringList paths;
    for (const QString& path : parser_.positionalArguments())
        paths.append(AbsolutePath(path));
    return paths;
}

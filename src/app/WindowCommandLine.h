// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

// The window's command line: --help, --version, and the files and folders to list, as
// "Open with" in a file manager passes them.
class WindowCommandLine {
public:
    WindowCommandLine();

    // Reads `arguments` (the program's name first); false when they make no sense.
    bool Parse(const QStringList& arguments);
    // Reads the program's own arguments from their bytes, so that a name that is not UTF-8
    // never reads as another file's.
    bool Parse(int argc, const char* const* argv);
    // What is wrong, in GNU getopt's words where it has them.
    QString ErrorText() const { return errorText_; }
    bool WantsHelp() const { return parser_.isSet(helpOption_); }
    bool WantsVersion() const { return parser_.isSet(versionOption_); }
    QString HelpText() const { return parser_.helpText(); }
    // The paths named, absolute against the working folder, in their order.
    QStringList Paths() const;

private:
    QCommandLineParser parser_;
    QCommandLineOption helpOption_;
    QCommandLineOption versionOption_;
    QString errorText_;
};

// The name the desktop knows the program by: its desktop entry's, without ".desktop".
inline const QString DesktopFileName = QStringLiteral("com.brevanto.Brevanto");

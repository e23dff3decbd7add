// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliChoices.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

// The options of brevanto-cli and the checks that turn them into choices.
class CliCommandLine {
public:
    CliCommandLine();

    // Reads `arguments` (the program's name first). False on a usage error; UsageError() then
    // says what is wrong in one line.
    bool Parse(const QStringList& arguments);
    bool WantsHelp() const { return parser_.isSet(helpOption_); }
    bool WantsVersion() const { return parser_.isSet(versionOption_); }
    QString HelpText() const { return parser_.helpText(); }
    const QString& UsageError() const { return usageError_; }
    const CliChoices& Choices() const { return choices_; }

private:
    bool Fail(const QString& error);
    bool ReadAmount(const QCommandLineOption& option, int* amount);
    bool ReadBitrate();
    bool ReadDestination();
    bool ReadOutputChoices();
    bool ReadJobs();
    bool ReadPaths();
    // --undo and --list-batches, which convert nothing; false when neither is given.
    bool ReadUndoChoices(bool* ok);

    QCommandLineParser parser_;
    QCommandLineOption helpOption_;
    QCommandLineOption versionOption_;
    QCommandLineOption bassOption_;
    QCommandLineOption trebleOption_;
    QCommandLineOption bitrateOption_;
    QCommandLineOption outputOption_;
    QCommandLineOption inPlaceOption_;
    QCommandLineOption keepFoldersOption_;
    QCommandLineOption skipExistingOption_;
    QCommandLineOption jobsOption_;
    QCommandLineOption extensionOption_;
    QCommandLineOption filesFromOption_;
    QCommandLineOption nulOption_;
    QCommandLineOption dryRunOption_;
    QCommandLineOption quietOption_;
    QCommandLineOption jsonOption_;
    QCommandLineOption noTrashOption_;
    QCommandLineOption undoOption_;
    QCommandLineOption listBatchesOption_;
    QString usageError_;
    CliChoices choices_;
};

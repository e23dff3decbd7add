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
    // says what is wrong in one line, or WantsUsage() tells that nothing at all was given.
    bool Parse(const QStringList& arguments);
    bool WantsUsage() const { return wantsUsage_; }
    // The usage line, as --help and a bare command line give it.
    static QString UsageLine();
    bool WantsHelp() const { return parser_.isSet(helpOption_); }
    bool WantsVersion() const { return parser_.isSet(versionOption_); }
    QString HelpText() const;
    const QString& UsageError() const { return usageError_; }
    const CliChoices& Choices() const { return choices_; }

private:
    QList<QCommandLineOption> Options() const;
    bool Fail(const QString& error);
    bool ReadAmount(const QCommandLineOption& option, int* amount);
    bool ReadBitrate();
    bool ReadDestination();
    bool ReadOutputChoices();
    bool ReadJobs();
    bool ReadPaths();
    // --undo and --list-batches, which convert nothing; false when neither is given.
    bool ReadUndoChoices(bool* ok);
    // --preview, which converts nothing; false when it is not given.
    bool ReadPreviewChoices(bool* ok);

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
    QCommandLineOption allOption_;
    QCommandLineOption dryRunOption_;
    QCommandLineOption quietOption_;
    QCommandLineOption jsonOption_;
    QCommandLineOption noTrashOption_;
    QCommandLineOption undoOption_;
    QCommandLineOption listBatchesOption_;
    QCommandLineOption previewOption_;
    QCommandLineOption atOption_;
    QCommandLineOption originalOption_;
    QString usageError_;
    bool wantsUsage_ = false;
    CliChoices choices_;
};

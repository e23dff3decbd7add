// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliCommandLine.h"

#include "batch/BitrateEntries.h"
#include "batch/OutputNames.h"
#include "cli/PathList.h"
#include "platform/CommandLineTexts.h"
#include "platform/NativeNames.h"
#include "platform/PathUtils.h"

#include <QThread>

#include <cmath>

namespace {
// Turns brevanto-cli's arguments into CliChoices. The constructor builds every option. Parse runs
// Qt's parser and returns early for help or version. Next it tries the undo and list modes, then
// preview, none of which convert anything. Otherwise it reads, in order, the amounts, bit rate,
// destination, output choices, jobs, extension and paths, and stops at the first failure. Each
// reader fills choices_ and reports through Fail, which stores the one-line error and returns
// false.
constexpr int LargestAmount = 40;
// Only entries of BitrateEntries that end with this suffix become --bitrate values.
const QString KbpsSuffix = QStringLiteral(" kbps");
// Both the --bitrate value that keeps each input's own rate and that option's default.
const QString SameBitrate = QStringLiteral("same");

// The values --bitrate takes, in the order of the window's bit-rate box.
QStringList BitrateValues()
{
    // "same" comes first, then the number of each rate entry: "192 kbps" gives "192".
    QStringList values{SameBitrate};
    for (const QString& entry : BitrateEntries)
        if (entry.endsWith(KbpsSuffix))
            values.append(entry.chopped(KbpsSuffix.size()));
    return values;
}

// The usage error for the file or folder given to `option` when its name is not UTF-8: Qt's
// file classes would read it as the name of another.
QString UnnamableValueError(const QCommandLineOption& option)
{
    // Used for --output and --files-from, which have one name each, so the last name is that name.
    return QStringLiteral("the name given to --%1 is not valid UTF-8; rename it and try again")
        .arg(option.names().constLast());
}
}  // namespace

// Options with a default (bass, treble, bitrate, jobs, extension, at) make value() return that
// default when they are not given, and the readers below rely on this.
CliCommandLine::CliCommandLine()
    : helpOption_(HelpOption()),
      versionOption_(VersionOption()),
      bassOption_(QStringLiteral("bass"), QStringLiteral("Change the bass by DB decibels, -40 to 40 (default 0)."),
                  QStringLiteral("DB"), QStringLiteral("0")),
      trebleOption_(QStringLiteral("treble"),
                    QStringLiteral("Change the treble by DB decibels, -40 to 40 (default 0)."), QStringLiteral("DB"),
                    QStringLiteral("0")),
      bitrateOption_(QStringLiteral("bitrate"),
                     QStringLiteral("The results' bit rate in kbps: %1 (default same: each input's own).")
                         .arg(BitrateValues().join(QStringLiteral(", "))),
                     QStringLiteral("RATE"), SameBitrate),
      outputOption_(QStringLiteral("output"), QStringLiteral("Save the results in the existing folder DIR."),
                    QStringLiteral("DIR")),
      inPlaceOption_(QStringLiteral("in-place"),
                     QStringLiteral("Save each result in its original's folder; a result with its original's name "
                                    "replaces the original.")),
      keepFoldersOption_(QStringLiteral("keep-folders"),
                         QStringLiteral("With --output: save the results of a folder's files in the same folders "
                                        "below DIR as below the folder given, making the missing ones.")),
      skipExistingOption_(QStringLiteral("skip-existing"),
                          QStringLiteral("With --output: leave out a file whose result already exists.")),
      jobsOption_(QStringList{QStringLiteral("j"), QStringLiteral("jobs")},
                  QStringLiteral("Convert N files at once (default: one for each processor core, here %1).")
                      .arg(QThread::idealThreadCount()),
                  QStringLiteral("N"), QString::number(QThread::idealThreadCount())),
      extensionOption_(QStringLiteral("extension"),
                       QStringLiteral("List the files ending in .EXT when a folder is scanned; * lists every file "
                                      "(default mp3)."),
                       QStringLiteral("EXT"), QStringLiteral("mp3")),
      filesFromOption_(QStringLiteral("files-from"),
                       QStringLiteral("Also convert the files and folders listed in FILE, one a line; - reads "
                                      "standard input."),
                       QStringLiteral("FILE")),
      nulOption_(QStringList{QStringLiteral("0"), QStringLiteral("null")},
                 QStringLiteral("The list of --files-from is separated by NUL characters, not by lines.")),
      allOption_(QStringLiteral("all"),
                 QStringLiteral("List hidden files (names beginning with \".\") and backup files (names beginning or "
                                "ending with \"~\") too when a folder is scanned.")),
      dryRunOption_(QStringLiteral("dry-run"),
                    QStringLiteral("Print for each file the command line that makes its result, and convert "
                                   "nothing.")),
      quietOption_(QStringList{QStringLiteral("q"), QStringLiteral("quiet")},
                   QStringLiteral("Print nothing but the files that could not be converted.")),
      jsonOption_(QStringLiteral("json"),
                  QStringLiteral("Print the summary as one JSON object: the counts, and every file with its result, "
                                 "outcome and reasons.")),
      noTrashOption_(QStringLiteral("no-trash"),
                     QStringLiteral("With --in-place: replace the originals for good instead of keeping them in the "
                                    "Trash, where --undo finds them.")),
      undoOption_(QStringLiteral("undo"),
                  QStringLiteral("Take back the last in-place batch, or the batch BATCH-ID given instead of a PATH: "
                                 "each original comes back from the Trash where its result is unchanged.")),
      listBatchesOption_(QStringLiteral("list-batches"),
                         QStringLiteral("List the in-place batches that --undo can take back: id, date, settings and "
                                        "files.")),
      previewOption_(QStringLiteral("preview"),
                     QStringLiteral("Play ten seconds of the one FILE given instead of a PATH, changed by --bass and "
                                    "--treble as a conversion would change it, through the default audio output "
                                    "(Ctrl-C stops it); louder and quieter play at the same loudness.")),
      atOption_(QStringLiteral("at"), QStringLiteral("With --preview: start SECONDS into the song (default 0)."),
                QStringLiteral("SECONDS"), QStringLiteral("0")),
      originalOption_(QStringLiteral("original"),
                      QStringLiteral("With --preview: play the song unchanged, as loud as the change."))
{
    parser_.setApplicationDescription(QStringLiteral(
        "Raises or lowers the bass and treble of MP3 files. A folder is converted with every folder below it."));
    // The same list that Options() gives, so that GnuOptionError checks against exactly what the
    // parser knows.
    parser_.addOptions(Options());
    parser_.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("The MP3 files and folders to convert."),
                                  QStringLiteral("PATH..."));
}

QList<QCommandLineOption> CliCommandLine::Options() const
{
    // This order is the order in which Qt's help text lists the options.
    return {helpOption_, versionOption_, bassOption_, trebleOption_, bitrateOption_, outputOption_, inPlaceOption_,
            keepFoldersOption_, skipExistingOption_, jobsOption_, extensionOption_, filesFromOption_, nulOption_,
            allOption_, dryRunOption_, quietOption_, jsonOption_, noTrashOption_, undoOption_, listBatchesOption_,
            previewOption_, atOption_, originalOption_};
}

QString CliCommandLine::UsageLine()
{
    // The second form is the preview mode, which takes one FILE and no destination.
    return QStringLiteral("Usage: brevanto-cli [OPTION]... (--output DIR | --in-place) PATH...\n"
                          "  or:  brevanto-cli --preview [--at SECONDS] [--original] [--bass DB] [--treble DB] FILE\n");
}

QString CliCommandLine::HelpText() const
{
    QString text = parser_.helpText();
    // Qt's first line says "[options]"; GNU tools name the options they need.
    text = UsageLine() + text.mid(text.indexOf(u'\n') + 1);
    return text + QStringLiteral(
                      "\nExit status: 0 when every file was converted or left out on purpose, 1 when any failed or the "
                      "summary could not be written, 2 for a wrong command line or missing tools, 128 and the "
                      "signal's number when interrupted (130 after Ctrl-C).\n\nFull documentation: man brevanto-cli\n");
}

bool CliCommandLine::Parse(const QStringList& arguments)
{
    // Only the program's name was given: this returns false with an empty usageError_, and
    // WantsUsage() tells the caller why.
    wantsUsage_ = arguments.size() <= 1;
    if (wantsUsage_)
        return false;
    if (!parser_.parse(arguments)) {
        // A GNU-style message is preferred; when GnuOptionError finds nothing, Qt's own error text
        // is used.
        const QString mistake = GnuOptionError(Options(), arguments);
        return Fail(mistake.isEmpty() ? parser_.errorText() : mistake);
    }
    // Help and version win before any value is checked, so a bad --bass does not hide --help.
    if (WantsHelp() || WantsVersion())
        return true;
    // These are read before the mode branches, and ReadOutputChoices later needs dryRun.
    choices_.dryRun = parser_.isSet(dryRunOption_);
    choices_.quiet = parser_.isSet(quietOption_);
    choices_.all = parser_.isSet(allOption_);
    bool ok = true;
    // A reader returning true means its mode took over, and `ok` then holds the result. Undo is
    // tried first, so with --undo the preview options are never looked at.
    if (ReadUndoChoices(&ok) || ReadPreviewChoices(&ok))
        return ok;
    if (!ReadAmount(bassOption_, &choices_.bass) || !ReadAmount(trebleOption_, &choices_.treble))
        return false;
    // Only conversions refuse two zero amounts; preview returns earlier and accepts them.
    if (choices_.bass == 0 && choices_.treble == 0)
        return Fail(QStringLiteral("--bass and --treble are both 0, so there is nothing to change"));
    // ReadOutputChoices depends on inPlace, which ReadDestination sets, so the order of these
    // calls matters.
    if (!ReadBitrate() || !ReadDestination() || !ReadOutputChoices() || !ReadJobs())
        return false;
    choices_.extension = parser_.value(extensionOption_);
    if (choices_.extension.isEmpty())
        return Fail(QStringLiteral("--extension needs an extension, or * for every file"));
    return ReadPaths();
}

bool CliCommandLine::ReadUndoChoices(bool* ok)
{
    // Both flags are stored before checking, so Choices() reflects them even on failure.
    choices_.undo = parser_.isSet(undoOption_);
    choices_.listBatches = parser_.isSet(listBatchesOption_);
    if (!choices_.undo && !choices_.listBatches)
        return false;
    const QStringList values = parser_.positionalArguments();
    if (choices_.undo && choices_.listBatches)
        *ok = Fail(QStringLiteral("--undo and --list-batches exclude each other; give one of them"));
    else if (values.size() > (choices_.undo ? 1 : 0))
        *ok = Fail(choices_.undo ? QStringLiteral("--undo takes one batch id at most, as --list-batches shows them")
                                 : QStringLiteral("--list-batches takes no files or folders"));
    else
        choices_.undoId = values.value(0);
    return true;
}

bool CliCommandLine::ReadPreviewChoices(bool* ok)
{
    choices_.preview = parser_.isSet(previewOption_);
    if (!choices_.preview) {
        // Without --preview, these preview-only options are usage errors. Each has one name.
        for (const QCommandLineOption* option : {&atOption_, &originalOption_})
            if (parser_.isSet(*option)) {
                *ok = Fail(QStringLiteral("--%1 needs --preview").arg(option->names().constFirst()));
                return true;
            }
        return false;
    }
    *ok = false;
    for (const QCommandLineOption* option : {&outputOption_, &inPlaceOption_, &dryRunOption_, &jsonOption_, &filesFromOption_})
        if (parser_.isSet(*option)) {
            Fail(QStringLiteral("--preview converts nothing, so it takes no --%1").arg(option->names().constLast()));
            return true;
        }
    // The amounts use the same -40 to 40 check as a conversion.
    if (!ReadAmount(bassOption_, &choices_.bass) || !ReadAmount(trebleOption_, &choices_.treble))
        return true;
    const QString at = parser_.value(atOption_);
    bool isNumber = false;
    // "12.5" gives 12.5 seconds. isfinite rejects "inf" and "nan", and negatives fail the next
    // check.
    choices_.previewAt = at.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(choices_.previewAt) || choices_.previewAt < 0) {
        Fail(QStringLiteral("--at takes the seconds into the song, 0 or more, not \"%1\"").arg(at));
        return true;
    }
    const QStringList files = parser_.positionalArguments();
    if (files.size() != 1) {
        Fail(QStringLiteral("--preview plays one FILE; name one"));
        return true;
    }
    // Checked before AbsolutePath, since Qt would read such a name as another file's.
    if (!NameIsExact(files.first())) {
        Fail(QStringLiteral("the name of the FILE is not valid UTF-8; rename it and try again"));
        return true;
    }
    choices_.previewOriginal = parser_.isSet(originalOption_);
    choices_.paths = {AbsolutePath(files.first())};
    *ok = true;
    return true;
}

bool CliCommandLine::Fail(const QString& error)
{
    // Only the latest error is kept, and Parse stops at the first one anyway.
    usageError_ = error;
    return false;
}

bool CliCommandLine::ReadAmount(const QCommandLineOption& option, int* amount)
{
    const QString text = parser_.value(option);
    bool isNumber = false;
    *amount = text.toInt(&isNumber);
    if (isNumber && *amount >= -LargestAmount && *amount <= LargestAmount)
        return true;
    return Fail(QStringLiteral("--%1 takes a whole number of decibels from -40 to 40, not \"%2\"")
                    .arg(option.names().constFirst(), text));
}

bool CliCommandLine::ReadBitrate()
{
    const QString value = parser_.value(bitrateOption_);
    const QStringList values = BitrateValues();
    // The text must match exactly: "192" is accepted, "192 kbps" is not.
    if (!values.contains(value))
        return Fail(QStringLiteral("--bitrate takes %1, not \"%2\"").arg(values.join(QStringLiteral(", ")), value));
    choices_.bitrate = value == SameBitrate ? BitrateChoice::SameAsInput() : BitrateChoice::Kbps(value);
    return true;
}

bool CliCommandLine::ReadDestination()
{
    choices_.inPlace = parser_.isSet(inPlaceOption_);
    // Originals go to the Trash unless --no-trash is given.
    choices_.keepOriginals = !parser_.isSet(noTrashOption_);
    if (!choices_.inPlace && !choices_.keepOriginals)
        return Fail(QStringLiteral("--no-trash needs --in-place, where originals are replaced"));
    const bool toFolder = parser_.isSet(outputOption_);
    // Exactly one of --output and --in-place is required. Equal flags mean both are set or neither
    // is, and the message names the case.
    if (toFolder == choices_.inPlace)
        return Fail(toFolder ? QStringLiteral("--output and --in-place exclude each other; give one of them")
                             : QStringLiteral("say where the results go: --output DIR, or --in-place to replace "
                                              "the originals"));
    if (choices_.inPlace)
        return true;
    const QString folder = parser_.value(outputOption_);
    if (!NameIsExact(folder))
        return Fail(UnnamableValueError(outputOption_));
    // A path that exists but is not a folder gets its own message, separate from a missing one.
    if (!IsFolder(folder))
        return Fail(PathIsTaken(folder) ? QStringLiteral("the output folder \"%1\" is not a folder; --output takes the "
                                                         "folder the results go to").arg(folder)
                                        : QStringLiteral("the output folder \"%1\" does not exist").arg(folder));
    choices_.outputFolder = AbsolutePath(folder);
    // Guarantees the trailing "/" that CliChoices::outputFolder promises.
    if (!choices_.outputFolder.endsWith(u'/'))
        choices_.outputFolder += u'/';
    return true;
}

bool CliCommandLine::ReadOutputChoices()
{
    choices_.keepFolders = parser_.isSet(keepFoldersOption_);
    choices_.skipExisting = parser_.isSet(skipExistingOption_);
    choices_.json = parser_.isSet(jsonOption_);
    // In place, every result already stays in its original's folder and takes its name.
    for (const QCommandLineOption* option : {&keepFoldersOption_, &skipExistingOption_})
        if (choices_.inPlace && parser_.isSet(*option))
            return Fail(QStringLiteral("--%1 needs --output DIR, not --in-place").arg(option->names().constLast()));
    if (choices_.json && choices_.dryRun)
        return Fail(QStringLiteral("--json and --dry-run exclude each other; a dry run prints command lines"));
    return true;
}

bool CliCommandLine::ReadJobs()
{
    const QString text = parser_.value(jobsOption_);
    bool isNumber = false;
    // Any whole number from 1 up is accepted. When not given, it defaults to the processor count.
    choices_.jobs = text.toInt(&isNumber);
    if (isNumber && choices_.jobs >= 1)
        return true;
    return Fail(QStringLiteral("--jobs takes a whole number of files from 1 up, not \"%1\"").arg(text));
}

bool CliCommandLine::ReadPaths()
{
    QStringList paths = parser_.positionalArguments();
    // The positional paths are passed in as the list that ReadPathList fills from FILE, or from
    // standard input for "-".
    if (parser_.isSet(filesFromOption_)) {
        if (!NameIsExact(parser_.value(filesFromOption_)))
            return Fail(UnnamableValueError(filesFromOption_));
        QString error;
        if (!ReadPathList(parser_.value(filesFromOption_), parser_.isSet(nulOption_), &paths, &error))
            return Fail(error);
    } else if (parser_.isSet(nulOption_)) {
        return Fail(QStringLiteral("-0 separates the list of --files-from, which is not given"));
    }
    // An empty --files-from list is allowed; only giving neither positional paths nor a list is
    // refused.
    if (paths.isEmpty() && !parser_.isSet(filesFromOption_))
        return Fail(QStringLiteral("name the files or folders to convert, or give --files-from"));
    for (const QString& path : paths)
        choices_.paths.append(AbsolutePath(path));
    return true;
}

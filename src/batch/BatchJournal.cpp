// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchJournal.h"

#include "platform/DurableFiles.h"
#include "platform/NativeNames.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
// Together these frame every record's name, so the pattern in Refresh and in WriterOf must agree
// with the name the constructor builds.
const QString Prefix = QStringLiteral("journal-");
const QString Suffix = QStringLiteral(".jsonl");
// A sealed line holding StartedKey or ClosedKey marks its record's start or end; any other sealed
// line is read as one file's entry.
const QString StartedKey = QStringLiteral("started");
const QString ClosedKey = QStringLiteral("closed");
// An entry whose input or result is not exactly this many lowercase hex characters is ignored by
// ReadMore.
constexpr qsizetype HashLength = 64;
// Numbers the journals made in this process, starting from 1, so that two batches of one run get
// different record names.
int batchesInThisProgram = 0;

// The records of this program's batches that run now; any other of its records is a stopped batch's.
QMutex runningHereMutex;
QSet<QString> runningHere;

// Open adds its own name only after the start line is on disk; Stop and Close take it out, after
// which WasInterrupted holds a record of this run as interrupted.
void SetRunningHere(const QString& name, bool running)
{
    const QMutexLocker lock(&runningHereMutex);
    if (running)
        runningHere.insert(name);
    else
        runningHere.remove(name);
}

bool RunsHere(const QString& name)
{
    const QMutexLocker lock(&runningHereMutex);
    return runningHere.contains(name);
}

// The run that wrote a record, from its name "journal-<run>-<batch>.jsonl".
std::optional<RunIdentity> WriterOf(const QString& name)
{
    // Static, so the pattern is built once. Anchored, so a name with anything before or after
    // fails: "journal-<run>-3.jsonl" captures the run text, while a name without the dash and
    // digits gives nullopt and Refresh skips it.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(Prefix) + QStringLiteral("([0-9.a-f]+)-\\d+") + QRegularExpression::escape(Suffix)));
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() ? RunIdentity::FromText(match.captured(1)) : std::nullopt;
}

bool IsContentHash(const QByteArray& text)
{
    // A 64-character text of 0-9 and a-f passes; the same text with one "A", or one of 63
    // characters, fails, because isupper rules out uppercase hex.
    return text.size() == HashLength && std::all_of(text.cbegin(), text.cend(), [](char c) {
               return std::isxdigit(uchar(c)) && !std::isupper(uchar(c));
           });
}

qint64 Now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

QString BatchJournal::DefaultFolder()
{
    // An unset, empty or relative XDG_STATE_HOME falls back to ~/.local/state, as the XDG base
    // directory rules count only absolute paths.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!state.startsWith(u'/'))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/brevanto");
}

// The record's name is fixed here, before Open, with the next number of this process.
BatchJournal::BatchJournal(QString folder)
    : folder_(std::move(folder)),
      ownName_(Prefix + OwnRun().Text() + u'-' + QString::number(++batchesInThisProgram) + Suffix), seal_(folder_)
{
}

QString BatchJournal::Open()
{
    const QMutexLocker lock(&mutex_);
    // A second Open returns success without writing another start line.
    if (opened_)
        return {};
    if (!QDir().mkpath(folder_)) {
        // The folder's own making says why the walk to it failed.
        const int error = mkdir(EncodeNativeName(folder_).constData(), S_IRWXU) == 0 ? 0 : errno;
        // EEXIST means the name is there, yet mkpath could not use it as a folder.
        return error == EEXIST ? QStringLiteral("a file stands in the folder's place") : qt_error_string(error);
    }
    // The key is made before any line is sealed, since every line this journal writes goes through
    // seal_.
    QString error = seal_.MakeKey();
    if (!error.isEmpty())
        return error;
    // Kept so that Counts can leave out records that closed before this batch began.
    startedMs_ = Now();
    // O_CREAT | O_EXCL makes the write fail rather than add to a file that already has this name.
    error = AppendLineDurably(folder_ + u'/' + ownName_, seal_.Sealed(ownName_, {{StartedKey, startedMs_}}),
                          O_CREAT | O_EXCL);
    if (error.isEmpty())
        error = SyncFolderToDisk(folder_);
    // On any failure the partly made record goes, and opened_ stays false, so Record refuses every
    // result.
    if (!error.isEmpty()) {
        QFile::remove(folder_ + u'/' + ownName_);
        return error;
    }
    opened_ = true;
    // From here RunsHere tells the other journals of this program that this record belongs to a
    // running batch.
    SetRunningHere(ownName_, true);
    // Reads every record now present, so the first Look starts from all of them.
    Refresh();
    return {};
}

RecordedAs BatchJournal::Look(const QString& path, const QByteArray& content, const ConversionChoices& choices)
{
    const QMutexLocker lock(&mutex_);
    // Each look reads the folder again first, since other batches may have added lines since the
    // last one.
    Refresh();
    bool input = false;
    bool replacedHere = false;
    // A result match returns at once, while input and path matches take effect only after every
    // counted record was scanned. So content that is record A's input and record B's result gives
    // InterruptedResult or RunningResult, not Input.
    for (auto source = sources_.cbegin(); source != sources_.cend(); ++source) {
        if (!Counts(*source))
            continue;
        for (const Entry& entry : source->entries) {
            // The same file converted with other choices is another conversion, so those entries
            // are passed over.
            if (entry.choices != choices)
                continue;
            if (entry.result == content)
                return WasInterrupted(source.key(), *source) ? RecordedAs::InterruptedResult : RecordedAs::RunningResult;
            input = input || entry.input == content;
            replacedHere = replacedHere || entry.path == path;
        }
    }
    if (input)
        return RecordedAs::Input;
    // The path was replaced by a batch, but its present content is neither that batch's input nor
    // its result, so it changed since.
    return replacedHere ? RecordedAs::ChangedSince : RecordedAs::Nothing;
}

QString BatchJournal::Record(const QString& path, const QByteArray& input, const QByteArray& result,
                             const ConversionChoices& choices)
{
    const QMutexLocker lock(&mutex_);
    // Without a successful Open there is no record to add to, so every result is refused.
    if (!opened_)
        return QStringLiteral("the record of this batch could not be made");
    // The hashes go into the JSON as Latin-1 text; ReadMore turns them back with toLatin1.
    const QJsonObject entry{{QStringLiteral("path"), path},
                            {QStringLiteral("input"), QString::fromLatin1(input)},
                            {QStringLiteral("result"), QString::fromLatin1(result)},
                            {QStringLiteral("bass"), choices.bass},
                            {QStringLiteral("treble"), choices.treble},
                            {QStringLiteral("bitrate"), choices.bitrate}};
    // The caller lets the result replace the input only when this returns an empty text.
    return AppendLineDurably(folder_ + u'/' + ownName_, seal_.Sealed(ownName_, entry));
}

BatchJournal::~BatchJournal()
{
    // A journal destroyed without Close leaves its record on disk as an interrupted batch's.
    Stop();
}

void BatchJournal::Stop()
{
    // Only the running mark goes and no closed line is written, so later journals of this program
    // see the record as interrupted.
    SetRunningHere(ownName_, false);
}

void BatchJournal::Close(const QSet<QString>& paths)
{
    const QMutexLocker lock(&mutex_);
    if (!opened_)
        return;
    SetRunningHere(ownName_, false);
    // The close time lets RemoveUnneededRecords keep this record while a batch that started before
    // it closed is still live.
    AppendLineDurably(folder_ + u'/' + ownName_, seal_.Sealed(ownName_, {{ClosedKey, Now()}}));
    Refresh();
    // An interrupted record goes only when every one of its paths was met by this batch; one with
    // no entries passes all_of and goes too.
    for (auto source = sources_.cbegin(); source != sources_.cend(); ++source) {
        if (WasInterrupted(source.key(), *source) && std::all_of(source->entries.cbegin(), source->entries.cend(),
                                       [&](const Entry& entry) { return paths.contains(entry.path); }))
            QFile::remove(folder_ + u'/' + source.key());
    }
    RemoveUnneededRecords();
}

QStringList BatchJournal::TakeIgnoredLines()
{
    const QMutexLocker lock(&mutex_);
    // Hands over the lines gathered so far and leaves the list empty, so each line is told once.
    return std::exchange(ignored_, {});
}

void BatchJournal::Refresh()
{
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({Prefix + u'*' + Suffix}, QDir::Files)) {
        const std::optional<RunIdentity> writer = WriterOf(name);
        if (!writer)
            continue;
        auto source = sources_.find(name);
        if (source == sources_.end())
            source = sources_.insert(name, Source{*writer, 0, 0, {}, {}, {}});
        ReadMore(name, *source);
    }
}

void BatchJournal::ReadMore(const QString& name, Source& source)
{
    QFile file(folder_ + u'/' + name);
    // A record that is gone or cannot be read stays as read so far.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(source.readBytes))
        return;
    QByteArray more = file.readAll();
    // A line still being written by a running batch waits for its end; one that a batch that
    // ended left unfinished never gets one.
    const qsizetype complete = more.lastIndexOf('\n') + 1;
    // Only the records of other runs that still go on are cut at the last newline: with "a\nb",
    // complete is 2, so "a" is read now and "b" waits for a later call. A record of this run, or
    // of an ended run, is read to its end, so a torn last line is read and ignored.
    if (source.writer != OwnRun() && !RunHasEnded(source.writer))
        more.truncate(complete);
    // readBytes moves past what was kept, so the next call seeks to the first byte not yet parsed.
    source.readBytes += more.size();
    for (const QByteArray& line : more.split('\n')) {
        if (line.isEmpty())
            continue;
        // Counted before any check, so the N in "line N" is the line's place among the record's
        // non-empty lines.
        ++source.readLines;
        // A line for which seal_.Opened gives no object is ignored.
        const std::optional<QJsonObject> object = seal_.Opened(name, line);
        const auto ignore = [&] {
            ignored_.append(QStringLiteral("line %1 of %2").arg(source.readLines).arg(file.fileName()));
        };
        if (!object) {
            ignore();
        } else if (object->contains(StartedKey)) {
            source.startedMs = object->value(StartedKey).toInteger();
        } else if (object->contains(ClosedKey)) {
            source.closedMs = object->value(ClosedKey).toInteger();
        } else {
            // Missing fields read as empty text or 0; the path and hash checks below then reject
            // the entry.
            const Entry entry{object->value(QStringLiteral("path")).toString(),
                              object->value(QStringLiteral("input")).toString().toLatin1(),
                              object->value(QStringLiteral("result")).toString().toLatin1(),
                              {object->value(QStringLiteral("bass")).toInt(), object->value(QStringLiteral("treble")).toInt(),
                               object->value(QStringLiteral("bitrate")).toString()}};
            // A result is never its own input: such a line would make an original count as done.
            if (entry.path.startsWith(u'/') && IsContentHash(entry.input) && IsContentHash(entry.result)
                && entry.input != entry.result)
                source.entries.append(entry);
            else
                ignore();
        }
    }
}

// A record with no close line always counts. If this batch started at 1000 ms, a record closed at
// 900 does not count, while one closed at 1000 or later does, since the two ran side by side.
bool BatchJournal::Counts(const Source& source) const
{
    // A batch that ended before this one began is over: the files it left are the user's again.
    return !source.closedMs || *source.closedMs >= startedMs_;
}

// Closed records and this journal's own record are never interrupted. A record of this program's
// run is interrupted once no journal here marks it as running; one of another run, once
// RunHasEnded says that run is over.
bool BatchJournal::WasInterrupted(const QString& name, const Source& source) const
{
    if (source.closedMs || name == ownName_)
        return false;
    return source.writer == OwnRun() ? !RunsHere(name) : RunHasEnded(source.writer);
}

// Live means still being written: neither closed nor left behind by an interrupted batch.
bool BatchJournal::IsLive(const QString& name, const Source& source) const
{
    return !source.closedMs && !WasInterrupted(name, source);
}

// A record without a close line is always kept, interrupted or not. A closed record stays while a
// live record exists whose start is unknown or no later than the close: closed at 500, a live
// record started at 400 keeps it, one started at 600 does not.
void BatchJournal::RemoveUnneededRecords()
{
    for (auto source = sources_.begin(); source != sources_.end();) {
        // A closed record counts for the batches that ran beside it; once none runs, it goes.
        bool needed = !source->closedMs;
        for (auto other = sources_.cbegin(); other != sources_.cend() && !needed; ++other)
            needed = IsLive(other.key(), *other) && (!other->startedMs || *other->startedMs <= *source->closedMs);
        if (needed) {
            ++source;
            continue;
        }
        // The file and its place in sources_ go together, so this journal stops counting the
        // record.
        QFile::remove(folder_ + u'/' + source.key());
        source = sources_.erase(source);
    }
}

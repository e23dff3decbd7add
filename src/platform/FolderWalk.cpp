// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderWalk.h"

#include "platform/NumberedProcedure.h"
#include "platform/FileAttributes.h"
#include "platform/FolderListing.h"
#include "platform/KernelFileSystems.h"
#include "platform/NativeNames.h"
#include "platform/PathUtils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace {
// A folder path or a sub-folder name this long is not descended into.
constexpr qsizetype PathLimit = 260;

// Whether the walk passes a folder by: a hidden system folder that is not the root, one on the
// kernel's own file systems, or one that vanished while window events were pumped.
bool IsPassedBy(const QString& folder)
{
    if (IsOnKernelFileSystem(folder))
        return true;
    int attributes = 0;
    try {
        attributes = AttributesOf(folder);
    } catch (const ApplicationError&) {
        return true;
    }
    const bool hiddenSystem = attributes == FileAttribute::HiddenSystemFolder
                              || attributes == FileAttribute::HiddenSystemFolderLink;
    return hiddenSystem && !QFileInfo(folder).isRoot();
}

bool IsHiddenArchiveFile(const QString& path)
{
    return AttributesOf(path) == FileAttribute::HiddenArchiveFile;
}

// The folder a path reaches once every symbolic link is followed; the path itself when
// that cannot be worked out. By the exact bytes of its name, since Qt reads a folder whose name
// is not UTF-8 as another folder.
QString Identity(const QString& folder)
{
    char* canonical = realpath(EncodeNativeName(folder).constData(), nullptr);
    if (!canonical)
        return folder;
    const QString identity = DecodeNativeName(canonical);
    std::free(canonical);
    return identity;
}

// Lets the window handle its events; true when the walk is to go on.
bool PumpEvents(const WalkStopped& stopped)
{
    QCoreApplication::processEvents();
    return !stopped || !stopped();
}

// Appends the sub-folders of `folder` to `found`; removes `folder` from `folders` when it
// may not be read or has vanished. False when the walk is to stop.
bool CollectSubFolders(const QString& folder, QStringList& folders, QStringList& found, QSet<QString>& taken,
                       const WalkStopped& stopped)
{
    if (!IsFolder(folder) || folder.size() >= PathLimit)
        return true;
    if (!PumpEvents(stopped))
        return false;
    if (IsPassedBy(folder))
        return true;
    const FolderListing listing = ListFolder(folder);
    for (const QString& name : listing.folders) {
        if (!PumpEvents(stopped))
            return false;
        if (name.size() >= PathLimit || HasUnsafeChars(name))
            continue;
        const QString subFolder = folder + name + u'/';
        const QString identity = Identity(subFolder);
        if (taken.contains(identity))
            continue;
        taken.insert(identity);
        found.append(subFolder);
    }
    if (listing.failure == FolderListing::Failure::PermissionDenied
        || listing.failure == FolderListing::Failure::PathNotFound)
        folders.removeOne(folder);
    return true;
}

// False when the walk was stopped.
bool ExpandFolders(QStringList& folders, bool recurse, const StepFailureReport& report, QSet<QString>& taken,
                   const WalkStopped& stopped)
{
    NumberedProcedure procedure(report);
    QStringList found;
    bool goOn = true;
    const QStringList examined = folders;
    for (qsizetype i = 0; goOn && i < examined.size(); ++i)
        procedure.Line(100, [&] { goOn = CollectSubFolders(examined.at(i), folders, found, taken, stopped); });
    if (goOn && recurse && !found.isEmpty())
        procedure.Line(102, [&] { goOn = ExpandFolders(found, true, report, taken, stopped); });
    for (qsizetype i = 0; goOn && i < found.size(); ++i) {
        procedure.Line(104, [&] {
            const QString& folder = found.at(i);
            if (!IsFolder(folder))
                return;
            goOn = PumpEvents(stopped);
            if (goOn && !IsPassedBy(folder))
                folders.append(folder);
        });
    }
    return goOn;
}

// The characters of a name or pattern, folded so that letter case does not count.
QList<uint> Folded(const QString& text)
{
    QList<uint> codes = text.toUcs4();
    for (uint& code : codes)
        code = QChar::toCaseFolded(code);
    return codes;
}

// Whether the whole name matches the wildcard pattern: "*" any run of characters, "?" any
// one, everything else itself. Only the last "*" is ever gone back to, so a pattern full of
// wildcards takes no longer than the name times the pattern.
bool MatchesWildcard(const QList<uint>& name, const QList<uint>& pattern)
{
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype lastStar = -1;
    qsizetype starTakesUpTo = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == u'*') {
            lastStar = p++;
            starTakesUpTo = n;
        } else if (p < pattern.size() && (pattern.at(p) == u'?' || pattern.at(p) == name.at(n))) {
            ++p;
            ++n;
        } else if (lastStar >= 0) {
            p = lastStar + 1;
            n = ++starTakesUpTo;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == u'*')
        ++p;
    return p == pattern.size();
}
}  // namespace

void AppendSubfolders(QStringList& folders, bool recurse, const StepFailureReport& report, const WalkStopped& stopped)
{
    QSet<QString> taken;
    for (const QString& folder : std::as_const(folders))
        taken.insert(Identity(folder));
    ExpandFolders(folders, recurse, report, taken, stopped);
}

QStringList ListFilesInFolder(const QString& folder, const QString& pattern)
{
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    const QList<uint> wildcard = Folded(pattern);
    // A trailing ".*" also takes names without a dot.
    const bool dotOptional = pattern.endsWith(QStringLiteral(".*"));
    const QList<uint> withoutDot = dotOptional ? wildcard.first(wildcard.size() - 2) : QList<uint>();
    QStringList names;
    for (const QString& name : ListFolder(prefix).files) {
        const QList<uint> folded = Folded(name);
        const bool matches = MatchesWildcard(folded, wildcard) || (dotOptional && MatchesWildcard(folded, withoutDot));
        if (matches && IsExistingFile(prefix + name))
            names.append(name);
    }
    return names;
}

bool HasUnsafeChars(const QString& name)
{
    const bool control = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        const char16_t code = c.unicode();
        return code < 32 || (code >= 127 && code <= 159) || code == u'?';
    });
    // A byte of a name that is not UTF-8 is written back exactly, so the walk lists the files
    // of such a folder (and reports them); any other lone surrogate cannot be written.
    return control || DecodeNativeName(EncodeNativeName(name)) != name;
}

QStringList FilesOfFolders(const QStringList& folders, const QString& pattern)
{
    QStringList paths;
    for (const QString& listed : folders) {
        const QString folder = listed.left(listed.size() - 1);
        for (const QString& name : ListFilesInFolder(folder, pattern)) {
            if (name.startsWith(u'~'))
                continue;
            const QString path = folder + u'/' + name;
            try {
                if (IsExistingFile(path) && !IsHiddenArchiveFile(path))
                    paths.append(CollapseBackslashes(path));
            } catch (const ApplicationError&) {
                // Gone between the two looks: skipped like any file that is not there.
            }
        }
    }
    return paths;
}

#include "filelist/AddFolder.h"

#include "app/ErrorReport.h"
#include "platform/FileAttributes.h"
#include "platform/FolderListing.h"
#include "platform/PathUtils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

namespace {
// A folder path or a sub-folder name this long is not descended into.
constexpr qsizetype PathLimit = 260;

bool IsSkippedSystemFolder(const QString& folder)
{
    const int attributes = AttributesOf(folder);
    const bool hiddenSystem = attributes == FileAttribute::HiddenSystemFolder
                              || attributes == FileAttribute::HiddenSystemFolderLink;
    return hiddenSystem && !QFileInfo(folder).isRoot();
}

bool IsHiddenArchiveFile(const QString& path)
{
    return AttributesOf(path) == FileAttribute::HiddenArchiveFile;
}

// The folder a path reaches once every symbolic link is followed; the path itself when
// that cannot be worked out.
QString Identity(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? folder : canonical;
}

// Appends the sub-folders of `folder` to `found`; removes `folder` from `folders` when it
// may not be read or has vanished.
void CollectSubFolders(const QString& folder, QStringList& folders, QStringList& found, QSet<QString>& taken)
{
    if (!IsFolder(folder) || folder.size() >= PathLimit)
        return;
    QCoreApplication::processEvents();
    if (IsSkippedSystemFolder(folder))
        return;
    const FolderListing listing = ListFolder(folder);
    for (const QString& name : listing.folders) {
        QCoreApplication::processEvents();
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
}

void ExpandFolders(QStringList& folders, bool recurse, Dialogs& dialogs, QSet<QString>& taken)
{
    NumberedProcedure procedure(dialogs, ErrorLocation::GetSubDirectories2016);
    QStringList found;
    const QStringList examined = folders;
    for (const QString& folder : examined)
        procedure.Line(100, [&] { CollectSubFolders(folder, folders, found, taken); });
    if (recurse && !found.isEmpty())
        procedure.Line(102, [&] { ExpandFolders(found, true, dialogs, taken); });
    for (const QString& folder : std::as_const(found)) {
        procedure.Line(104, [&] {
            if (!IsFolder(folder))
                return;
            QCoreApplication::processEvents();
            if (!IsSkippedSystemFolder(folder))
                folders.append(folder);
        });
    }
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

void GetSubDirectories2016(QStringList& folders, bool recurse, Dialogs& dialogs)
{
    QSet<QString> taken;
    for (const QString& folder : std::as_const(folders))
        taken.insert(Identity(folder));
    ExpandFolders(folders, recurse, dialogs, taken);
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
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        const char16_t code = c.unicode();
        // A lone surrogate cannot be written in UTF-8, so it counts as "?".
        if (code < 32 || (code >= 127 && code <= 159) || code == u'?' || c.isSurrogate())
            return true;
    }
    return false;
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

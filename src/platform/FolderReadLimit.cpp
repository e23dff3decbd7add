// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderReadLimit.h"

#include "platform/ChildFence.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {
// A folder on the layer's path as it stood before its entries were read.
struct PathFolder {
    QByteArray path;
    dev_t device;
    ino_t inode;
    timespec changed;
};

bool Unchanged(const PathFolder& folder)
{
    struct stat now {};
    return stat(folder.path.constData(), &now) == 0 && now.st_dev == folder.device && now.st_ino == folder.inode
           && now.st_mtim.tv_sec == folder.changed.tv_sec && now.st_mtim.tv_nsec == folder.changed.tv_nsec;
}

// Lets the layer read `name` in `folderFd` and, where it is a folder, everything beneath it;
// false when the kernel refused the rule. A link needs none: what it leads to has a rule of its
// own where it lies.
bool OpenToReading(int rulesetFd, int folderFd, const char* name)
{
    const int entryFd = openat(folderFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    // Gone since it was listed: nothing to open.
    if (entryFd < 0)
        return true;
    bool made = true;
    struct stat entry {};
    if (fstat(entryFd, &entry) == 0 && !S_ISLNK(entry.st_mode)) {
        const landlock_path_beneath_attr rule{LANDLOCK_ACCESS_FS_READ_FILE, entryFd};
        made = syscall(SYS_landlock_add_rule, rulesetFd, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
    }
    close(entryFd);
    return made;
}

// Opens the entries of `folder` to the layer, all but `closed` when it is given, else only the
// `kept` ones, and notes how the folder stood.
bool OpenFolder(int rulesetFd, const QByteArray& folder, const char* closed, const QList<QByteArray>& kept,
                std::vector<PathFolder>& path)
{
    DIR* listing = opendir(folder.constData());
    if (listing == nullptr)
        return false;
    const int folderFd = dirfd(listing);
    struct stat before {};
    bool made = fstat(folderFd, &before) == 0;
    path.push_back({folder, before.st_dev, before.st_ino, before.st_mtim});
    if (closed == nullptr) {
        for (const QByteArray& name : kept)
            made = made && OpenToReading(rulesetFd, folderFd, name.constData());
    } else {
        while (const dirent* entry = made ? readdir(listing) : nullptr) {
            if (entry->d_type != DT_LNK && strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0
                && strcmp(entry->d_name, closed) != 0)
                made = OpenToReading(rulesetFd, folderFd, entry->d_name);
        }
    }
    closedir(listing);
    return made;
}

struct Layer {
    QString folder;
    QStringList kept;
    std::vector<PathFolder> path;
    std::shared_ptr<const FolderReadLimit> limit;
};
}  // namespace

std::shared_ptr<const FolderReadLimit> FolderReadLimit::Current(const QString& folder, const QStringList& kept)
{
    if (LandlockAbi() == 0)
        return nullptr;
    static std::mutex guard;
    static Layer current;
    const std::lock_guard lock(guard);
    if (current.folder == folder && current.kept == kept && std::all_of(current.path.begin(), current.path.end(), Unchanged))
        return current.limit;
    current = {folder, kept, {}, nullptr};
    const QByteArray real = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
    if (real.isEmpty())
        return nullptr;
    const struct {
        __u64 handledAccessFs;
    } attributes{LANDLOCK_ACCESS_FS_READ_FILE};
    const int rulesetFd = int(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    if (rulesetFd < 0)
        return nullptr;
    std::shared_ptr<const FolderReadLimit> limit(new FolderReadLimit(rulesetFd));
    QList<QByteArray> keptNames;
    for (const QString& name : kept)
        keptNames.append(QFile::encodeName(name));
    // From the root down: each folder on the way is open but for the next one on the way.
    const QList<QByteArray> steps = real.mid(1).split('/');
    QByteArray above = "/";
    for (const QByteArray& step : steps) {
        if (!OpenFolder(rulesetFd, above, step.constData(), {}, current.path))
            return nullptr;
        above = above == "/" ? "/" + step : above + '/' + step;
    }
    if (!OpenFolder(rulesetFd, above, nullptr, keptNames, current.path))
        return nullptr;
    current.limit = limit;
    return limit;
}

FolderReadLimit::FolderReadLimit(int rulesetFd) : rulesetFd_(rulesetFd) {}

FolderReadLimit::~FolderReadLimit()
{
    close(rulesetFd_);
}

bool FolderReadLimit::ApplyInChild() const noexcept
{
    return syscall(SYS_landlock_restrict_self, rulesetFd_, 0) == 0;
}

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
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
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
// own where it lies. The entry's kind comes from the listing where it can, so that a network
// disk mounted there is not asked.
bool OpenToReading(int rulesetFd, int folderFd, const char* name, unsigned char kind)
{
    if (kind == DT_LNK)
        return true;
    const int entryFd = openat(folderFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    // Gone since it was listed: nothing to open.
    if (entryFd < 0)
        return true;
    bool made = true;
    struct stat entry {};
    if (kind != DT_UNKNOWN || (fstat(entryFd, &entry) == 0 && !S_ISLNK(entry.st_mode))) {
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
            made = made && OpenToReading(rulesetFd, folderFd, name.constData(), DT_UNKNOWN);
    } else {
        while (const dirent* entry = made ? readdir(listing) : nullptr) {
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0 && strcmp(entry->d_name, closed) != 0)
                made = OpenToReading(rulesetFd, folderFd, entry->d_name, entry->d_type);
        }
    }
    closedir(listing);
    return made;
}

// A layer's rules, made into `rulesetFd`: from the root down, each folder on the way to `folder`
// (a real path) is open but for the next one on the way, and in `folder` only the `kept`
// entries. False when they could not all be made.
bool MakeRules(int rulesetFd, const QByteArray& folder, const QList<QByteArray>& kept, std::vector<PathFolder>& path)
{
    QByteArray above = "/";
    for (const QByteArray& step : folder.mid(1).split('/')) {
        if (!OpenFolder(rulesetFd, above, step.constData(), {}, path))
            return false;
        above = above == "/" ? "/" + step : above + '/' + step;
    }
    return OpenFolder(rulesetFd, above, nullptr, kept, path);
}

// A layer as it was last made, or is being made.
struct Layer {
    enum { Unmade, Making, Made } state = Unmade;
    std::vector<PathFolder> path;
    std::shared_ptr<const FolderReadLimit> limit;
};
}  // namespace

std::shared_ptr<const FolderReadLimit> FolderReadLimit::Current(const QString& folder, const QStringList& kept)
{
    if (LandlockAbi() == 0)
        return nullptr;
    // Never destroyed: a thread still making a layer may outlive the program's static objects.
    static auto* const guard = new std::mutex;
    static auto* const layers = new std::map<QStringList, Layer>;
    const std::lock_guard lock(*guard);
    Layer& layer = (*layers)[QStringList{folder} + kept];
    if (layer.state == Layer::Making)
        return nullptr;
    if (layer.state == Layer::Made && std::all_of(layer.path.begin(), layer.path.end(), Unchanged))
        return layer.limit;
    const QByteArray real = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
    if (real.isEmpty()) {
        layer = {Layer::Made, {}, nullptr};
        return nullptr;
    }
    QList<QByteArray> keptNames;
    for (const QString& name : kept)
        keptNames.append(QFile::encodeName(name));
    // Made on a thread of its own, so that a folder on the way that does not answer (a network
    // disk that is gone) holds up no child: they start without the layer meanwhile. The thread
    // uses nothing but byte arrays and system calls, since it may outlast the program's end.
    layer = {Layer::Making, {}, nullptr};
    std::thread([real, keptNames, made = &layer] {
        std::vector<PathFolder> path;
        std::shared_ptr<const FolderReadLimit> limit;
        const struct {
            __u64 handledAccessFs;
        } attributes{LANDLOCK_ACCESS_FS_READ_FILE};
        if (const int rulesetFd = int(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
            rulesetFd >= 0) {
            limit.reset(new FolderReadLimit(rulesetFd));
            if (!MakeRules(rulesetFd, real, keptNames, path))
                limit.reset();
        }
        const std::lock_guard lock(*guard);
        *made = {Layer::Made, std::move(path), std::move(limit)};
    }).detach();
    return nullptr;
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

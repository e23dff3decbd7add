// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchFiles.h"

void BatchFiles::AddInput(int index, const QString& path)
{
    const std::optional<FileIdentity> identity = IdentityOf(path);
    // A path whose identity cannot be read is recorded neither by key nor by name, so it is never
    // found as an earlier entry or an input.
    if (!identity)
        return;
    const FileKey key{identity->device, identity->inode};
    keyOfEntry_.insert(index, key);
    const auto first = firstEntry_.constFind(key);
    // Keeps the lowest index of each file even when entries come out of order: entries 3 and then
    // 1 of one file leave (1, text of entry 1).
    if (first == firstEntry_.cend() || first->first > index)
        firstEntry_.insert(key, {index, path});
    const QString earlier = inputNames_.Find(path);
    if (earlier.isEmpty())
        inputNames_.Insert(path);
    else
        earlierByName_.insert(index, earlier);
}

QString BatchFiles::EarlierEntryOfSameFile(int index) const
{
    const auto key = keyOfEntry_.constFind(index);
    if (key == keyOfEntry_.cend())
        return {};
    const QPair<int, QString> first = firstEntry_.value(*key);
    // When entry `index` is itself the lowest of its file, the match by name in a case-folding
    // folder decides instead.
    return first.first < index ? first.second : earlierByName_.value(index);
}

bool BatchFiles::IsInput(const QString& path) const
{
    const std::optional<FileIdentity> identity = IdentityOf(path);
    return identity && (firstEntry_.contains({identity->device, identity->inode}) || inputNames_.Contains(path));
}

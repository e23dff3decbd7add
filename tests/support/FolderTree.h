// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Builds real folder trees for the walk tests.

// Makes an empty file (and its parent folders) at `path`.
void MakeFile(const QString& path);
// Makes a symbolic link at `link` that points at `target`.
void MakeLink(const QString& target, const QString& link);

// Puts at `path` something that is not a folder of the user's own, of the kind named: "link"
// (a symbolic link to the folder `elsewhere`), "foreign" (a folder that belongs to another
// user) or "file" (a plain file). False when this user cannot: only root gives folders away.
bool MakeForeignEntry(const QString& kind, const QString& path, const QString& elsewhere);

// While one lives, file permission bits hold for this thread even when the tests run as
// root: the capabilities that override them are set aside and given back afterwards.
class PermissionsEnforced {
public:
    PermissionsEnforced();
    ~PermissionsEnforced();
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

private:
    bool changed_ = false;
    unsigned effective_[2] = {};
};

// While one lives, the process acts as the unprivileged user "nobody" when the tests run as
// root, so that files only their owner may write read as ones the user may not write. The
// tree must be open to root's group. Nothing changes when the tests do not run as root.
class OrdinaryUser {
public:
    OrdinaryUser();
    ~OrdinaryUser();
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    bool changed_ = false;
};

#pragma once

#include <QString>

// Builds real folder trees for the walk tests.

// Makes an empty file (and its parent folders) at `path`.
void MakeFile(const QString& path);
// Makes a symbolic link at `link` that points at `target`.
void MakeLink(const QString& target, const QString& link);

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

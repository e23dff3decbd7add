// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderTree.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

void MakeFile(const QString& path)
{
    WriteFile(path, {});
}

void MakeLink(const QString& target, const QString& link)
{
    // QFile::link makes no folders and fails, which aborts the test, when something already exists
    // at `link`.
    QDir().mkpath(QFileInfo(link).absolutePath());
    if (!QFile::link(target, link))
        qFatal("cannot link %s", qPrintable(link));
}

bool MakeForeignEntry(const QString& kind, const QString& path, const QString& elsewhere)
{
    if (kind == QStringLiteral("link")) {
        QDir().mkpath(elsewhere);
        MakeLink(elsewhere, path);
    } else if (kind == QStringLiteral("foreign")) {
        if (!QDir().mkpath(path))
            qFatal("cannot make %s", qPrintable(path));
        // A user id one past this one belongs to someone else; chown fails without the privilege
        // to give files away, and the folder then stays this user's.
        return chown(QFile::encodeName(path).constData(), getuid() + 1, getgid()) == 0;
    } else {
        // Any other kind gives a plain file.
        MakeFile(path);
    }
    return true;
}

namespace {
// Both capability numbers are below 32, so both bits lie in the first of the two 32-bit words.
constexpr unsigned PermissionOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool ReadCapabilities(__user_cap_data_struct (&data)[2])
{
    // Version 3 uses two data words, covering 64 capabilities; pid 0 names the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool WriteCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}
}  // namespace

PermissionsEnforced::PermissionsEnforced()
{
    __user_cap_data_struct data[2]{};
    // When the read fails or neither override is in effect, as for an ordinary user, changed_
    // stays false and the destructor does nothing.
    if (!ReadCapabilities(data) || (data[0].effective & PermissionOverrides) == 0)
        return;
    effective_[0] = data[0].effective;
    effective_[1] = data[1].effective;
    // Only the effective set is cleared; the permitted set keeps both, which is what lets the
    // destructor turn them back on.
    data[0].effective &= ~PermissionOverrides;
    if (!WriteCapabilities(data))
        qFatal("cannot set aside the permission overrides");
    changed_ = true;
}

PermissionsEnforced::~PermissionsEnforced()
{
    if (!changed_)
        return;
    __user_cap_data_struct data[2]{};
    // Reading first writes the permitted and inheritable sets back unchanged.
    ReadCapabilities(data);
    data[0].effective = effective_[0];
    data[1].effective = effective_[1];
    WriteCapabilities(data);
}

// Root stays the saved user, so the change can be undone.
OrdinaryUser::OrdinaryUser()
{
    constexpr uid_t Nobody = 65534;
    if (geteuid() != 0)
        return;
    // Only the user ids change and the group ids stay root's, which is why the tree must be open
    // to root's group.
    if (setresuid(Nobody, Nobody, 0) != 0)
        qFatal("cannot act as an ordinary user");
    changed_ = true;
}

OrdinaryUser::~OrdinaryUser()
{
    // All three ids go back to root; a failure aborts the test.
    if (changed_ && setresuid(0, 0, 0) != 0)
        qFatal("cannot act as root again");
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SystemCallFilter.h"

#include <QtGlobal>

#include <cerrno>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <memory>
#include <utility>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Doors out of the child: to the network and to other programs over sockets, to other processes,
// to the kernel's keys and to the ways around this filter (io_uring runs socket work unfiltered).
constexpr int Refused[] = {
    SCMP_SYS(socket),        SCMP_SYS(connect),       SCMP_SYS(bind),
    SCMP_SYS(listen),        SCMP_SYS(accept),        SCMP_SYS(accept4),
    SCMP_SYS(ptrace),        SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev),
    SCMP_SYS(pidfd_getfd),   SCMP_SYS(keyctl),        SCMP_SYS(add_key),
    SCMP_SYS(request_key),   SCMP_SYS(bpf),           SCMP_SYS(perf_event_open),
    SCMP_SYS(userfaultfd),   SCMP_SYS(io_uring_setup), SCMP_SYS(unshare),
    SCMP_SYS(setns),         SCMP_SYS(mount),
};

struct ContextRelease {
    void operator()(scmp_filter_ctx context) const { seccomp_release(context); }
};

// The filter as the kernel takes it. libseccomp writes it only to a file.
QByteArray Compiled(scmp_filter_ctx context, int& error)
{
    const int file = memfd_create("brevanto-filter", MFD_CLOEXEC);
    if (file < 0) {
        error = errno;
        return {};
    }
    QByteArray program;
    if (const int exported = seccomp_export_bpf(context, file); exported != 0)
        error = -exported;
    else if (const off_t size = lseek(file, 0, SEEK_END); size <= 0)
        error = size < 0 ? errno : EINVAL;
    else {
        program.resize(size);
        if (pread(file, program.data(), size_t(size), 0) != size) {
            error = errno ? errno : EIO;
            program.clear();
        }
    }
    close(file);
    return program;
}

// The filter as the kernel takes it; empty, with the error number in `error`, when it cannot be made.
QByteArray CompiledFilter(int& error)
{
    const std::unique_ptr<void, ContextRelease> context(seccomp_init(SCMP_ACT_ALLOW));
    if (!context) {
        error = ENOMEM;
        return {};
    }
    const uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
    int failed = 0;
    for (const int call : Refused) {
        if (!failed)
            failed = seccomp_rule_add(context.get(), refuse, call, 0);
    }
    // A pair of connected sockets reaches nobody; other families would.
    if (!failed)
        failed = seccomp_rule_add(context.get(), refuse, SCMP_SYS(socketpair), 1, SCMP_A0(SCMP_CMP_NE, AF_UNIX));
    if (failed) {
        error = -failed;
        return {};
    }
    return Compiled(context.get(), error);
}

bool Simulated()
{
    return qEnvironmentVariableIntValue(NoSeccompVariable) == 1;
}
}  // namespace

bool SeccompAvailable()
{
    static const bool available = prctl(PR_GET_SECCOMP, 0, 0, 0, 0) >= 0;
    return available && !Simulated();
}

SystemCallFilter::SystemCallFilter()
{
    if (!SeccompAvailable())
        return;
    // The filter is the same for every child: it is compiled once.
    static const std::pair<QByteArray, int> compiled = [] {
        int error = 0;
        QByteArray program = CompiledFilter(error);
        return std::pair{program, error};
    }();
    program_ = compiled.first;
    error_ = compiled.second;
}

bool SystemCallFilter::ApplyInChild() const noexcept
{
    if (program_.isEmpty())
        return true;
    const sock_fprog filter{static_cast<unsigned short>(program_.size() / sizeof(sock_filter)),
                            reinterpret_cast<sock_filter*>(const_cast<char*>(program_.constData()))};
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter, 0, 0) == 0;
}

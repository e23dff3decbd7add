// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ChildFence.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

// The rights that later kernels added; the build machine's header may predate them, the
// kernel's interface does not change.
#ifndef LANDLOCK_ACCESS_FS_REFER
#define LANDLOCK_ACCESS_FS_REFER (1ULL << 13)
#endif
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif
#ifndef LANDLOCK_ACCESS_NET_BIND_TCP
#define LANDLOCK_ACCESS_NET_BIND_TCP (1ULL << 0)
#endif
#ifndef LANDLOCK_ACCESS_NET_CONNECT_TCP
#define LANDLOCK_ACCESS_NET_CONNECT_TCP (1ULL << 1)
#endif
#ifndef LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET
#define LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET (1ULL << 0)
#endif
#ifndef LANDLOCK_SCOPE_SIGNAL
#define LANDLOCK_SCOPE_SIGNAL (1ULL << 1)
#endif

namespace {
// The rule set's attributes as the kernel reads them from ABI 6 on; an older kernel takes the
// longer form as long as the fields it does not know are 0.
struct RulesetAttributes {
    __u64 handledAccessFs;
    __u64 handledAccessNet;
    __u64 scoped;
};

// Reading files and folders and running programs: allowed only where the system keeps its own
// files, on the child's inputs and in its own folders.
constexpr __u64 ReadingRights = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_EXECUTE;

// Everything that changes the file system: the fence handles these, and allows the first few
// beneath the writable folders.
constexpr __u64 WritingRights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_FILE
                                | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_TRUNCATE;
constexpr __u64 ChangingRights = WritingRights | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_MAKE_CHAR
                                 | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_SOCK
                                 | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK
                                 | LANDLOCK_ACCESS_FS_MAKE_SYM | LANDLOCK_ACCESS_FS_REFER;

// The rights a rule on a single file may carry; the rest apply to folders only.
constexpr __u64 FileRights = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE
                             | LANDLOCK_ACCESS_FS_TRUNCATE;

// The system's programs, libraries and data, which the tools read and run, and the loader's index
// of libraries. Nothing else of /etc: sox with its MP3 module and ffmpeg's probe read only that
// file there, and the rest is optional to them (FIPS and SELinux switches).
constexpr const char* SystemPaths[] = {"/usr", "/lib", "/lib64", "/etc/ld.so.cache"};

// The file rights a kernel of ABI `abi` knows: REFER came with 2, TRUNCATE with 3.
__u64 KnownFsRights(int abi)
{
    __u64 rights = ReadingRights | ChangingRights;
    if (abi < 2)
        rights &= ~LANDLOCK_ACCESS_FS_REFER;
    if (abi < 3)
        rights &= ~LANDLOCK_ACCESS_FS_TRUNCATE;
    return rights;
}

constexpr int NetworkAbi = 4;
// From ABI 6 on, the child reaches no abstract Unix socket and signals no process outside its
// own fence.
constexpr int ScopeAbi = 6;

struct KernelAnswer {
    int abi = 0;
    int error = 0;
};

KernelAnswer AskKernel()
{
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? KernelAnswer{int(abi), 0} : KernelAnswer{0, errno};
}

const KernelAnswer& Kernel()
{
    static const KernelAnswer answer = AskKernel();
    return answer;
}

bool Simulated()
{
    return qEnvironmentVariableIntValue(NoLandlockVariable) == 1;
}
}  // namespace

int LandlockAbi()
{
    return Simulated() ? 0 : Kernel().abi;
}

QString FileFenceLine()
{
    QString landlock;
    if (const int abi = LandlockAbi(); abi > 0)
        landlock = QStringLiteral("Landlock ABI %1").arg(abi);
    else if (!Simulated() && Kernel().error == EOPNOTSUPP)
        landlock = QStringLiteral("none: Landlock is turned off in this kernel");
    else
        landlock = QStringLiteral("none: the kernel has no Landlock");
    const QString systemCalls = SeccompAvailable() ? QStringLiteral("seccomp") : QStringLiteral("none: the kernel has no seccomp");
    return QStringLiteral("file fence: reads: %1; writes: %1; system calls: %2; environment: clean").arg(landlock, systemCalls);
}

ChildFence::ChildFence(const QStringList& readablePaths, const QStringList& writableFolders, qint64 largestFile,
                       std::shared_ptr<const FolderReadLimit> readLimit)
    : readLimit_(std::move(readLimit)), largestFile_(largestFile == NoFileSizeLimit ? RLIM_INFINITY : rlim_t(largestFile))
{
    const int abi = LandlockAbi();
    if (abi == 0)
        return;
    const __u64 fsRights = KnownFsRights(abi);
    const RulesetAttributes attributes{
        fsRights, abi >= NetworkAbi ? LANDLOCK_ACCESS_NET_BIND_TCP | LANDLOCK_ACCESS_NET_CONNECT_TCP : 0,
        abi >= ScopeAbi ? LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET | LANDLOCK_SCOPE_SIGNAL : 0};
    rulesetFd_ = int(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    if (rulesetFd_ < 0) {
        error_ = errno;
        return;
    }
    for (const char* path : SystemPaths)
        Allow(path, ReadingRights & fsRights);
    for (const QString& path : readablePaths)
        Allow(QFile::encodeName(path), ReadingRights & fsRights);
    for (const QString& folder : writableFolders)
        Allow(QFile::encodeName(folder), (ReadingRights | WritingRights) & fsRights);
    // Programs throw output away into the null device; writing there changes nothing.
    Allow("/dev/null", (LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_TRUNCATE) & fsRights);
}

void ChildFence::Allow(const QByteArray& path, quint64 rights)
{
    // A path that cannot be opened stays closed to the child, as it would be to a write.
    const int pathFd = open(path.constData(), O_PATH | O_CLOEXEC);
    if (pathFd < 0)
        return;
    struct stat entry {};
    if (fstat(pathFd, &entry) == 0 && !S_ISDIR(entry.st_mode))
        rights &= FileRights;
    const landlock_path_beneath_attr rule{rights, pathFd};
    if (syscall(SYS_landlock_add_rule, rulesetFd_, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0)
        error_ = errno;
    close(pathFd);
}

ChildFence::~ChildFence()
{
    if (rulesetFd_ >= 0)
        close(rulesetFd_);
}

int ChildFence::Error() const
{
    return error_ != 0 ? error_ : systemCalls_.Error();
}

bool ChildFence::ApplyInChild() const noexcept
{
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    // The larger layer last: each layer copies the rules of those before it.
    if (rulesetFd_ >= 0 && syscall(SYS_landlock_restrict_self, rulesetFd_, 0) != 0)
        return false;
    if (readLimit_ && !readLimit_->ApplyInChild())
        return false;
    if (!systemCalls_.ApplyInChild())
        return false;
    const rlimit noCore{0, 0};
    rlimit fileSize{};
    if (setrlimit(RLIMIT_CORE, &noCore) != 0 || getrlimit(RLIMIT_FSIZE, &fileSize) != 0)
        return false;
    // A lower limit the program was given stays.
    fileSize.rlim_cur = std::min(fileSize.rlim_cur, largestFile_);
    fileSize.rlim_max = std::min(fileSize.rlim_max, largestFile_);
    return setrlimit(RLIMIT_FSIZE, &fileSize) == 0;
}

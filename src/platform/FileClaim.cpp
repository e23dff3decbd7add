// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileClaim.h"

#include "platform/NativeNames.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Places far enough apart that two files meet at one only by a one-in-a-trillion chance.
constexpr quint64 PlaceMask = (quint64(1) << 40) - 1;

off_t PlaceOf(const FileIdentity& file)
{
    return off_t((file.device * 0x9E3779B97F4A7C15ULL ^ file.inode) & PlaceMask);
}
}  // namespace

FileClaim::~FileClaim()
{
    Release();
}

FileClaim::State FileClaim::TryClaim(const QString& lockFile, const FileIdentity& file)
{
    Release();
    descriptor_ = open(EncodeNativeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor_ < 0) {
        error_ = qt_error_string(errno);
        return State::Failed;
    }
    // A lock of the open file, not of the process: two claims of one program exclude each other.
    struct flock place {};
    place.l_type = F_WRLCK;
    place.l_whence = SEEK_SET;
    place.l_start = PlaceOf(file);
    place.l_len = 1;
    if (fcntl(descriptor_, F_OFD_SETLK, &place) == 0)
        return State::Held;
    const int error = errno;
    Release();
    if (error == EAGAIN || error == EACCES)
        return State::TakenByAnother;
    error_ = qt_error_string(error);
    return State::Failed;
}

void FileClaim::Release()
{
    if (descriptor_ >= 0)
        close(descriptor_);
    descriptor_ = -1;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleDecoder.h"

#include <mpg123.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {
struct HandleDeleter {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

bool WriteAll(int fd, const unsigned char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}
}  // namespace

DecodeResult DecodeSamples(int inputFd, int outputFd, const SampleFormat& format)
{
    DecodeResult result;
    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle) {
        result.failure = mpg123_plain_strerror(error);
        return result;
    }
    // Quiet: the reasons are ours to give. Gapless: the info frame's delay and padding go.
    mpg123_param(handle.get(), MPG123_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_format_none(handle.get());
    mpg123_format(handle.get(), format.sampleRate, format.channels == 1 ? MPG123_MONO : MPG123_STEREO,
                  MPG123_ENC_FLOAT_32);
    if (mpg123_open_fd(handle.get(), inputFd) != MPG123_OK) {
        result.failure = mpg123_strerror(handle.get());
        return result;
    }
    std::vector<unsigned char> buffer(1 << 16);
    const std::size_t frameBytes = sizeof(float) * std::size_t(format.channels);
    for (;;) {
        std::size_t done = 0;
        const int status = mpg123_read(handle.get(), buffer.data(), buffer.size(), &done);
        if (format.scale != 1) {
            float* samples = reinterpret_cast<float*>(buffer.data());
            for (std::size_t i = 0; i < done / sizeof(float); ++i)
                samples[i] *= format.scale;
        }
        if (done > 0 && !WriteAll(outputFd, buffer.data(), done)) {
            result.failure = std::string("its samples could not be handed on: ") + std::strerror(errno);
            return result;
        }
        result.samples += done / frameBytes;
        if (status == MPG123_DONE)
            return result;
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT) {
            result.failure = mpg123_strerror(handle.get());
            return result;
        }
    }
}

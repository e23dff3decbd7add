// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleDecoder.h"

#include "Mp3Stream.h"

#include <mpg123.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {
// Decodes an MP3 stream with libmpg123 into 32-bit float samples written to a file descriptor. The
// library reads through ReadStream and SeekStream. These share a StreamReader whose position is
// mapped to file offsets that jump over the skipped range. DecodeSamples fixes one output format,
// seeks to the first sample, then reads, scales and writes blocks until the stream or length ends
// or a read fails.
struct HandleDeleter {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// The library's reads and seeks, over the stream's bytes without the skipped ones.
struct StreamReader {
    StreamBytes bytes;
    std::int64_t position = 0;  // among the stream's bytes
};

mpg123_ssize_t ReadStream(void* handle, void* buffer, size_t count)
{
    auto& reader = *static_cast<StreamReader*>(handle);
    const StreamBytes& bytes = reader.bytes;
    std::int64_t at = reader.position;
    // Below the skipped range, a read stops at the range's start; from there on, positions shift
    // by its length. For example, with 417 bytes skipped at 1000, position 1000 reads file offset
    // 1417.
    if (at < bytes.skippedAt)
        count = std::size_t(std::min<std::int64_t>(std::int64_t(count), bytes.skippedAt - at));
    else
        at += bytes.skippedBytes;
    ssize_t read = 0;
    // pread leaves the descriptor's own offset alone. A result of 0 at the end and -1 with errno
    // go back to the library as they are, and only bytes actually read move the position.
    do
        read = pread(bytes.fd, buffer, count, at);
    while (read < 0 && errno == EINTR);
    if (read > 0)
        reader.position += read;
    return read;
}

off_t SeekStream(void* handle, off_t offset, int whence)
{
    auto& reader = *static_cast<StreamReader*>(handle);
    const std::int64_t length = reader.bytes.size - reader.bytes.skippedBytes;
    const std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? reader.position : length;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) {
        errno = EINVAL;
        return -1;
    }
    // Only a negative result is refused; SEEK_END counts from the stream's length without the
    // skipped bytes.
    if (base + offset < 0) {
        errno = EINVAL;
        return -1;
    }
    reader.position = base + offset;
    return off_t(reader.position);
}

bool WriteAll(int fd, const unsigned char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of nothing counts as a failure, so the loop cannot spin.
        if (written <= 0)
            return false;
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}
}  // namespace

DecodeResult DecodeSamples(const StreamBytes& input, int outputFd, const SampleFormat& format)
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
    // Clearing every format first means the library outputs only the requested rate, channel count
    // and float encoding.
    mpg123_format_none(handle.get());
    mpg123_format(handle.get(), format.sampleRate, format.channels == 1 ? MPG123_MONO : MPG123_STEREO,
                  MPG123_ENC_FLOAT_32);
    StreamReader reader{input};
    if (mpg123_replace_reader_handle(handle.get(), ReadStream, SeekStream, nullptr) != MPG123_OK
        || mpg123_open_handle(handle.get(), &reader) != MPG123_OK) {
        result.failure = mpg123_strerror(handle.get());
        return result;
    }
    // The library's seek lands on the sample itself, decoding the frames before it that it needs.
    if (format.start > 0 && mpg123_seek(handle.get(), off_t(format.start), SEEK_SET) < 0) {
        result.failure = mpg123_strerror(handle.get());
        return result;
    }
    std::vector<unsigned char> buffer(1 << 16);
    const std::size_t frameBytes = sizeof(float) * std::size_t(format.channels);
    for (;;) {
        std::size_t wanted = buffer.size();
        if (format.length > 0)
            wanted = std::size_t(std::min<std::uint64_t>(wanted, (format.length - result.samples) * frameBytes));
        std::size_t done = 0;
        const int status = mpg123_read(handle.get(), buffer.data(), wanted, &done);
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
        // Reaching the requested length ends the decode as a success even when the stream goes on.
        if (status == MPG123_DONE || (format.length > 0 && result.samples == format.length))
            return result;
        // MPG123_NEW_FORMAT only announces the output format and is read past; any other status is
        // reported as damage at the time reached.
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT) {
            result.failure = "damaged after " + SecondsText(result.samples, format.sampleRate) + " ("
                             + mpg123_strerror(handle.get()) + ")";
            return result;
        }
    }
}

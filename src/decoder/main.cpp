// SPDX-License-Identifier: GPL-3.0-or-later
// brevanto-mp3-decode --rate RATE --channels 1|2 --scale FACTOR [--start SAMPLES] [--length SAMPLES]
//                     [--tell-length] FILE
//
// Writes the samples of the MP3 FILE (from sample START on, at most LENGTH of them) to standard output as 32-bit floats, for sox to read with
// "-t f32 -r RATE -c CHANNELS -". A file that is not whole fails with one plain sentence on
// standard error, and exit status 1, rather than hand on a short song in silence.
#include "Mp3Stream.h"
#include "SampleDecoder.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char Name[] = "brevanto-mp3-decode";

int Fail(const std::string& reason)
{
    std::fprintf(stderr, "%s: %s\n", Name, reason.c_str());
    return 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: %s --rate RATE --channels 1|2 --scale FACTOR [--start SAMPLES] [--length SAMPLES] "
                 "[--tell-length] FILE\n", Name);
    return 2;
}

// The reasons the batch gives for files that cannot be opened, whatever the tool.
std::string OpenFailure(int error)
{
    switch (error) {
    case ENOENT:
        return "no such file";
    case EACCES:
    case EPERM:
        return "you have no permission for it or its folder";
    case EISDIR:
        return "it is a folder";
    case EIO:
        return "the disk could not be read or written";
    default:
        return std::string("it could not be opened: ") + std::strerror(error);
    }
}

bool ReadNumber(const char* text, double& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0';
}

// The file's stream, or why its frames cannot be decoded whole.
struct CheckedStream {
    std::string fault;
    Mp3Stream stream;
};

CheckedStream CheckStream(int fd, std::size_t size)
{
    if (size == 0)
        return {"the file is empty", {}};
    void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (bytes == MAP_FAILED)
        return {std::string("it could not be read: ") + std::strerror(errno), {}};
    const Mp3Stream stream = WalkMp3Stream(static_cast<const unsigned char*>(bytes), size);
    munmap(bytes, size);
    if (stream.freeFormat)
        return {{}, stream};
    if (stream.frames == 0)
        return {"not an MP3 stream", stream};
    if (stream.truncated)
        return {"truncated after " + SecondsText(stream.samples, stream.sampleRate), stream};
    // Players read such a file as two songs, or lose one of them; one result cannot hold both.
    if (stream.changedSampleRate != 0)
        return {"its sample rate changes from " + std::to_string(stream.sampleRate) + " Hz to "
                    + std::to_string(stream.changedSampleRate) + " Hz after " + SecondsText(stream.samples, stream.sampleRate),
                stream};
    return {{}, stream};
}
}  // namespace

int main(int argc, char** argv)
{
    SampleFormat format;
    bool tellLength = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        double value = 0;
        if ((word == "--rate" || word == "--channels" || word == "--scale" || word == "--start" || word == "--length")
            && i + 1 < argc && ReadNumber(argv[i + 1], value)) {
            ++i;
            if ((word == "--start" || word == "--length") && (value < 0 || value != std::floor(value)))
                return Usage();
            if (word == "--start")
                format.start = std::uint64_t(value);
            else if (word == "--length")
                format.length = std::uint64_t(value);
            else if (word == "--rate")
                format.sampleRate = int(value);
            else if (word == "--channels")
                format.channels = int(value);
            else
                format.scale = float(value);
        } else if (word == "--tell-length") {
            tellLength = true;
        } else if (!path && !word.empty() && word[0] != '-') {
            path = argv[i];
        } else {
            return Usage();
        }
    }
    if (!path || format.sampleRate <= 0 || (format.channels != 1 && format.channels != 2))
        return Usage();
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Fail(OpenFailure(errno));
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return Fail("not a regular file");
    const CheckedStream checked = CheckStream(fd, std::size_t(status.st_size));
    if (!checked.fault.empty())
        return Fail(checked.fault);
    // The library would decode a VBRI frame as a frame of audio: it reads the file without it.
    const StreamBytes input{fd, std::int64_t(status.st_size), std::int64_t(checked.stream.vbriAt),
                            std::int64_t(checked.stream.vbriBytes)};
    const DecodeResult result = DecodeSamples(input, STDOUT_FILENO, format);
    if (!result.failure.empty())
        return Fail(result.failure);
    // A piece that starts at the song's end is empty, not a fault.
    if (result.samples == 0 && format.start == 0)
        return Fail("it holds no audio that can be decoded");
    if (tellLength)
        std::fprintf(stderr, "%s: %llu samples\n", Name, static_cast<unsigned long long>(result.samples));
    return 0;
}

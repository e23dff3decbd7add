// SPDX-License-Identifier: GPL-3.0-or-later
#include "mp3/ReadOnlyMp3File.h"

#include "platform/RegularFile.h"

#include <taglib/id3v2framefactory.h>

// `stream_` is declared before `file_`, so `file_` is destroyed first while the stream it reads is
// still alive.
ReadOnlyMp3File::ReadOnlyMp3File(const QString& path, bool readProperties)
{
    const int fd = OpenRegularFileDescriptor(path);
    // When the path does not open, both members stay null and File() returns null.
    if (fd < 0)
        return;
    // The stream takes the descriptor and closes it.
    stream_ = std::make_unique<TagLib::FileStream>(fd, true);
    // The MPEG file is made only on an open stream.
    if (stream_->isOpen())
        file_ = std::make_unique<TagLib::MPEG::File>(stream_.get(), TagLib::ID3v2::FrameFactory::instance(),
                                                     readProperties, TagLib::AudioProperties::Fast);
}

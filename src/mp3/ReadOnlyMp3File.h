// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <taglib/mpegfile.h>
#include <taglib/tfilestream.h>

#include <memory>

// An MP3 file for TagLib to read and never write: a file opened by name is opened for writing
// whenever that is allowed. Only a regular file is opened.
class ReadOnlyMp3File {
public:
    explicit ReadOnlyMp3File(const QString& path, bool readProperties = false);
    // The file; null when it is not a regular file or cannot be opened.
    TagLib::MPEG::File* File() const { return file_.get(); }

private:
    std::unique_ptr<TagLib::FileStream> stream_;
    std::unique_ptr<TagLib::MPEG::File> file_;
};

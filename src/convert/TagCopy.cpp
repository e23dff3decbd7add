// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/TagCopy.h"

#include <QFile>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

namespace {

using TagLib::MPEG::File;

bool StartsWithId3v2Header(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(3) == "ID3";
}

// TagLib writes 2.3 and 2.4 only; it reads a 2.2 tag as 2.4.
bool IsId3v23(const TagLib::ID3v2::Tag& tag)
{
    return tag.header()->majorVersion() == 3;
}

void CopyFrames(const TagLib::ID3v2::Tag& from, TagLib::ID3v2::Tag& to)
{
    // TagLib renders the frames of a 2.3 tag in 2.3 layout and all others in 2.4 layout.
    TagLib::ID3v2::Header renderedLayout;
    renderedLayout.setMajorVersion(IsId3v23(from) ? 3 : 4);
    for (const TagLib::ID3v2::Frame* frame : from.frameList()) {
        if (TagLib::ID3v2::Frame* copy =
                TagLib::ID3v2::FrameFactory::instance()->createFrame(frame->render(), &renderedLayout))
            to.addFrame(copy);
    }
}

void CopyId3v1(const TagLib::ID3v1::Tag& from, TagLib::ID3v1::Tag& to)
{
    to.setTitle(from.title());
    to.setArtist(from.artist());
    to.setAlbum(from.album());
    to.setYear(from.year());
    to.setComment(from.comment());
    to.setTrack(from.track());
    to.setGenreNumber(from.genreNumber());
}

}  // namespace

QString CopyTags(const QString& source, const QString& target)
{
    // The passes' own tags go first, whatever becomes of the source's.
    File output(QFile::encodeName(target).constData(), false);
    if (!output.isOpen() || !output.strip(File::AllTags))
        return TagCopyReason::ResultUnwritable;

    File input(QFile::encodeName(source).constData(), false);
    // A tag whose header is damaged (its size field, say) reads as empty, cover and all.
    if (!input.isOpen() || !input.isValid()
        || (StartsWithId3v2Header(source) && (!input.hasID3v2Tag() || input.ID3v2Tag()->header()->tagSize() == 0)))
        return TagCopyReason::InputUnreadable;
    int tags = File::NoTags;
    TagLib::ID3v2::Version version = TagLib::ID3v2::v4;
    if (input.hasID3v2Tag()) {
        CopyFrames(*input.ID3v2Tag(), *output.ID3v2Tag(true));
        version = IsId3v23(*input.ID3v2Tag()) ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
        tags |= File::ID3v2;
    }
    if (input.hasID3v1Tag()) {
        CopyId3v1(*input.ID3v1Tag(), *output.ID3v1Tag(true));
        tags |= File::ID3v1;
    }
    if (tags != File::NoTags && !output.save(tags, TagLib::File::StripOthers, version, TagLib::File::DoNotDuplicate))
        return TagCopyReason::ResultUnwritable;
    // A tag whose size runs past the audio leaves TagLib no audio frame after it.
    return input.hasID3v2Tag() && input.firstFrameOffset() < 0 ? TagCopyReason::DamagedTag : QString();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/TagCopy.h"

#include "tags/Id3v2Frames.h"
#include "tags/LoudnessTags.h"
#include "mp3/Mp3AudioLength.h"
#include "mp3/ReadOnlyMp3File.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QStringList>

#include <taglib/apetag.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <cmath>
#include <optional>

namespace {

using TagLib::MPEG::File;

bool StartsWithId3v2Header(const QString& path)
{
    QFile file;
    return OpenRegularFile(file, path) && file.read(3) == "ID3";
}

// TagLib writes 2.3 and 2.4 only; it reads a 2.2 tag as 2.4.
bool IsId3v23(const TagLib::ID3v2::Tag& tag)
{
    return tag.header()->majorVersion() == 3;
}

// Values that describe the input's encoding, its frames and their gain, which the result does
// not share: as user text frames or APEv2 items.
bool DescribesOldEncoding(const TagLib::String& key)
{
    const TagLib::String upper = key.upper();
    return upper == "MP3GAIN_UNDO" || upper == "MP3GAIN_MINMAX" || upper == "MP3GAIN_ALBUM_MINMAX";
}

// The gapless players' delay, padding and length of the input's encoding.
bool IsEncoderTiming(const TagLib::ID3v2::Frame& frame)
{
    const auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(&frame);
    return comment && comment->description() == "iTunSMPB";
}

bool IsStale(const TagLib::ID3v2::Frame& frame)
{
    if (const auto* userText = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(&frame))
        return DescribesOldEncoding(userText->description());
    return IsEncoderTiming(frame);
}

// The length in milliseconds is the result's, in the frame's own encoding; a frame that already
// says so stays as it was.
void SetLength(TagLib::ID3v2::Frame& frame, std::optional<double> resultSeconds)
{
    auto* length = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(&frame);
    if (!length || frame.frameID() != "TLEN" || !resultSeconds)
        return;
    const TagLib::String milliseconds = TagLib::String::number(static_cast<int>(std::lround(*resultSeconds * 1000)));
    if (length->toString() != milliseconds)
        length->setText(milliseconds);
}

// What the copy is told of the result: its length and, where the input gives its loudness, the
// result's; what it could not keep goes to `problems`, each once.
struct ResultFacts {
    std::optional<double> seconds;
    const std::optional<TrackLoudness>& loudness;
    QStringList& problems;

    bool Keep(const LoudnessEdit& edit) const
    {
        if (!edit.reason.isEmpty() && !problems.contains(edit.reason))
            problems.append(edit.reason);
        return edit.keep;
    }
};

// Copies the frame `copy` made, unless it is stale or the loudness has no place for it.
void AddCopy(TagLib::ID3v2::Frame* copy, TagLib::ID3v2::Tag& to, const ResultFacts& result)
{
    if (!copy)
        return;
    if (!IsStale(*copy)) {
        SetLength(*copy, result.seconds);
        if (result.Keep(UpdateLoudnessFrame(*copy, result.loudness))) {
            to.addFrame(copy);
            return;
        }
    }
    delete copy;
}

// The frames of the source's tag as read one by one where that can be done (the tag library
// drops every frame from a damaged one on, and the last frame of a tag without padding), else
// as the tag library read them.
void CopyFrames(const TagLib::ID3v2::Tag& from, const std::optional<Id3v2FrameList>& raw, TagLib::ID3v2::Tag& to,
                const ResultFacts& result)
{
    TagLib::ID3v2::FrameFactory* factory = TagLib::ID3v2::FrameFactory::instance();
    if (raw) {
        TagLib::ID3v2::Header sourceLayout;
        sourceLayout.setMajorVersion(raw->majorVersion);
        for (const QByteArray& frame : raw->frames)
            AddCopy(factory->createFrame(TagLib::ByteVector(frame.constData(), uint(frame.size())), &sourceLayout), to,
                    result);
        for (const QString& name : raw->damaged)
            result.problems.append(QStringLiteral("its ID3v2 frame %1 is damaged and was not copied").arg(name));
        return;
    }
    // TagLib renders the frames of a 2.3 tag in 2.3 layout and all others in 2.4 layout.
    TagLib::ID3v2::Header renderedLayout;
    renderedLayout.setMajorVersion(IsId3v23(from) ? 3 : 4);
    for (const TagLib::ID3v2::Frame* frame : from.frameList())
        AddCopy(factory->createFrame(frame->render(), &renderedLayout), to, result);
}

void CopyApe(const TagLib::APE::Tag& from, TagLib::APE::Tag& to, const ResultFacts& result)
{
    for (const auto& [key, item] : from.itemListMap()) {
        TagLib::APE::Item copy = item;
        if (!DescribesOldEncoding(key) && result.Keep(UpdateLoudnessItem(key, copy, result.loudness)))
            to.setItem(key, copy);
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

QString CopyTags(const QString& source, const QString& target, const std::optional<TrackLoudness>& loudness,
                 QStringList* problems)
{
    // The passes' own tags go first, whatever becomes of the source's.
    File output(QFile::encodeName(target).constData(), false);
    if (!output.isOpen() || !output.strip(File::AllTags))
        return TagCopyReason::ResultUnwritable;

    const ReadOnlyMp3File opened(source);
    // A tag whose header is damaged (its size field, say) reads as empty, cover and all.
    if (!opened.File() || !opened.File()->isValid()
        || (StartsWithId3v2Header(source)
            && (!opened.File()->hasID3v2Tag() || opened.File()->ID3v2Tag()->header()->tagSize() == 0)))
        return TagCopyReason::InputUnreadable;
    File& input = *opened.File();
    QStringList loudnessProblems;
    const ResultFacts result{Mp3AudioSeconds(target), loudness, loudnessProblems};
    int tags = File::NoTags;
    TagLib::ID3v2::Version version = TagLib::ID3v2::v4;
    if (input.hasID3v2Tag()) {
        CopyFrames(*input.ID3v2Tag(), ReadId3v2FramesOf(source), *output.ID3v2Tag(true), result);
        version = IsId3v23(*input.ID3v2Tag()) ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
        tags |= File::ID3v2;
    }
    if (input.hasID3v1Tag()) {
        CopyId3v1(*input.ID3v1Tag(), *output.ID3v1Tag(true));
        tags |= File::ID3v1;
    }
    if (input.hasAPETag()) {
        CopyApe(*input.APETag(), *output.APETag(true), result);
        tags |= File::APE;
    }
    if (tags != File::NoTags && !output.save(tags, TagLib::File::StripOthers, version, TagLib::File::DoNotDuplicate))
        return TagCopyReason::ResultUnwritable;
    if (problems)
        problems->append(loudnessProblems);
    // A tag whose size runs past the audio leaves TagLib no audio frame after it.
    return input.hasID3v2Tag() && input.firstFrameOffset() < 0 ? TagCopyReason::DamagedTag : QString();
}

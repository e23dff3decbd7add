// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaggedMp3.h"

#include <QFile>

#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/relativevolumeframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>

#include <utility>

namespace {

TagLib::String Text(const QString& text)
{
    // Going through a UTF-8 std::string keeps non-ASCII characters intact.
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

QByteArray Bytes(const TagLib::ByteVector& bytes)
{
    // The length is passed explicitly, so zero bytes inside the vector are kept.
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A front cover: a 16 × 16 PNG of one colour.
TagLib::ByteVector CoverPng()
{
    static const char png[] =
        "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x10\x00\x00\x00\x10\x08\x02\x00\x00\x00\x90\x91"
        "\x68\x36\x00\x00\x00\x16IDAT\x78\xda\x63\x38\xa1\x11\x45\x12\x62\x18\xd5\x30\xaa\x61\xf8\x6a"
        "\x00\x00\xde\xa7\x4a\x10\x38\x9e\x71\x79\x00\x00\x00\x00IEND\xae\x42\x60\x82";
    // sizeof counts the literal's terminating NUL, which the minus one drops; the length is given,
    // so the zero bytes inside are kept.
    return TagLib::ByteVector(png, sizeof png - 1);
}

void AddText(TagLib::ID3v2::Tag* tag, const char* id, const QString& text, TagLib::String::Type encoding)
{
    // After addFrame the tag owns the frame and deletes it.
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, encoding);
    frame->setText(Text(text));
    tag->addFrame(frame);
}

}  // namespace

void WriteFullTagSet(const QString& path, int id3v2Version)
{
    // 2.3 knows no UTF-8; there the non-ASCII texts go as UTF-16.
    const TagLib::String::Type encoding = id3v2Version == 4 ? TagLib::String::UTF8 : TagLib::String::UTF16;
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    // Passing true makes an empty ID3v2 tag when the file has none.
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    AddText(tag, "TIT2", QStringLiteral("Ünïcødé"), encoding);
    // Texts that are plain ASCII go as Latin-1 whatever the version.
    AddText(tag, "TPE1", QStringLiteral("The Artist"), TagLib::String::Latin1);
    AddText(tag, "TALB", QStringLiteral("Album Ø"), encoding);
    AddText(tag, "TPE2", QStringLiteral("Album Artist"), TagLib::String::Latin1);
    AddText(tag, "TCOM", QStringLiteral("Compösér"), encoding);
    AddText(tag, "TRCK", QStringLiteral("3/12"), TagLib::String::Latin1);
    AddText(tag, "TDRC", QStringLiteral("2021"), TagLib::String::Latin1);

    // The cover's picture is the fixed PNG from CoverPng, marked as a front cover.
    auto* cover = new TagLib::ID3v2::AttachedPictureFrame;
    cover->setMimeType("image/png");
    cover->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    cover->setDescription(Text(QStringLiteral("Front")));
    cover->setPicture(CoverPng());
    tag->addFrame(cover);

    auto* comment = new TagLib::ID3v2::CommentsFrame(encoding);
    comment->setLanguage("eng");
    comment->setDescription(Text(QStringLiteral("note")));
    comment->setText(Text(QStringLiteral("A comment with ünïcødé")));
    tag->addFrame(comment);

    auto* lyrics = new TagLib::ID3v2::UnsynchronizedLyricsFrame(encoding);
    lyrics->setLanguage("deu");
    lyrics->setText(Text(QStringLiteral("Erste Zeile\nZweite Zeile mit Ä")));
    tag->addFrame(lyrics);

    auto* userText = new TagLib::ID3v2::UserTextIdentificationFrame(encoding);
    userText->setDescription(Text(QStringLiteral("MOOD")));
    userText->setText(Text(QStringLiteral("東京の夜")));
    tag->addFrame(userText);

    // An ID3v1 tag is made as well, so the file carries both tag kinds with matching title,
    // artist, year and track.
    TagLib::ID3v1::Tag* v1 = file.ID3v1Tag(true);
    v1->setTitle(Text(QStringLiteral("Ünïcødé")));
    v1->setArtist("The Artist");
    v1->setComment("v1 comment");
    v1->setYear(2021);
    v1->setTrack(3);
    v1->setGenreNumber(17);

    // A version of 3 writes ID3v2.3; any other value writes 2.4.
    const auto version = id3v2Version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    // DoNotDuplicate keeps TagLib from copying one tag's fields into the other. A failed save ends
    // the whole test run.
    if (!file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripOthers, version, TagLib::File::DoNotDuplicate))
        qFatal("could not tag %s", qPrintable(path));
}

void AddEncodingFrames(const QString& path, int id3v2Version)
{
    // Opens the file afresh, so these frames join whatever tags it already holds; StripNone below
    // keeps them all.
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    auto* timing = new TagLib::ID3v2::CommentsFrame(TagLib::String::Latin1);
    timing->setLanguage("eng");
    timing->setDescription("iTunSMPB");
    timing->setText(" 00000000 00000210 00000780 000000000000AC44 00000000 00000000");
    tag->addFrame(timing);
    // Two user text frames are added, each described by its key.
    for (const auto& [key, value] : {std::pair{"MP3GAIN_UNDO", "+002,+002,N"}, std::pair{"mp3gain_minmax", "120,210"}}) {
        auto* userText = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::Latin1);
        userText->setDescription(key);
        userText->setText(value);
        tag->addFrame(userText);
    }
    // The length frame is added as a plain text frame.
    AddText(tag, "TLEN", QStringLiteral("999999"), TagLib::String::Latin1);
    // Passing true makes an APE tag when the file has none; its two items are written with the ID3
    // tags.
    TagLib::APE::Tag* ape = file.APETag(true);
    ape->addValue("CATALOGNUMBER", "BV-0019");
    ape->addValue("MP3GAIN_UNDO", "+002,+002,N");
    const auto version = id3v2Version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    if (!file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone, version, TagLib::File::DoNotDuplicate))
        qFatal("could not tag %s", qPrintable(path));
}

void AddLoudnessTags(const QString& path, int id3v2Version, bool lowerCase)
{
    // With `lowerCase`, "REPLAYGAIN_TRACK_GAIN" becomes "replaygain_track_gain", in both the ID3v2
    // and the APE keys.
    const auto key = [&](const char* name) {
        const QString text = QString::fromLatin1(name);
        return Text(lowerCase ? text.toLower() : text);
    };
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    // Three user text frames go into ID3v2, each described by its key.
    for (const auto& [name, value] : {std::pair{"REPLAYGAIN_TRACK_GAIN", "-6.54 dB"},
                                      std::pair{"REPLAYGAIN_TRACK_PEAK", "0.987654"},
                                      std::pair{"REPLAYGAIN_ALBUM_GAIN", "-5.00 dB"}}) {
        auto* userText = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::Latin1);
        userText->setDescription(key(name));
        userText->setText(value);
        tag->addFrame(userText);
    }
    // 2.3 has no RVA2 frame; TagLib leaves it out there.
    for (const char* identification : {"track", "album"}) {
        auto* volume = new TagLib::ID3v2::RelativeVolumeFrame;
        volume->setIdentification(identification);
        // Both RVA2 frames set the master volume to -6.5 dB.
        volume->setVolumeAdjustment(-6.5f, TagLib::ID3v2::RelativeVolumeFrame::MasterVolume);
        tag->addFrame(volume);
    }
    auto* soundCheck = new TagLib::ID3v2::CommentsFrame(TagLib::String::Latin1);
    soundCheck->setLanguage("eng");
    soundCheck->setDescription("iTunNORM");
    soundCheck->setText(" 00001234 00001234 00002D82 00002D82 00000000 00000000 00007E8F 00007E8F 00000000 00000000");
    tag->addFrame(soundCheck);
    TagLib::APE::Tag* ape = file.APETag(true);
    // The APE values differ from the ID3v2 ones, and the APE tag carries an album peak where ID3v2
    // carries an album gain.
    ape->addValue(key("REPLAYGAIN_TRACK_GAIN"), "+1.23 dB");
    ape->addValue(key("REPLAYGAIN_TRACK_PEAK"), "0.500000");
    ape->addValue(key("REPLAYGAIN_ALBUM_PEAK"), "0.600000");
    const auto version = id3v2Version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    if (!file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone, version, TagLib::File::DoNotDuplicate))
        qFatal("could not tag %s", qPrintable(path));
}

QString UserText(const QString& path, const QString& description)
{
    // Passing false skips reading the audio properties; only the tags are needed.
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    if (!file.hasID3v2Tag())
        return QString();
    for (const TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList()) {
        const auto* userText = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
        // A user text frame's field list holds its description first and its value second. The
        // description must match exactly, case included, and the first match wins.
        if (userText && userText->description() == Text(description) && userText->fieldList().size() > 1)
            return QString::fromStdString(userText->fieldList()[1].to8Bit(true));
    }
    return QString();
}

QString CommentText(const QString& path, const QString& description)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    if (!file.hasID3v2Tag())
        return QString();
    for (const TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList()) {
        const auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(frame);
        // Returns the text of the first comment frame whose description matches exactly.
        if (comment && comment->description() == Text(description))
            return QString::fromStdString(comment->text().to8Bit(true));
    }
    return QString();
}

QMap<QString, double> Rva2Gains(const QString& path)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    QMap<QString, double> gains;
    if (file.hasID3v2Tag()) {
        // Keyed by identification, such as "track" or "album"; a later frame with the same
        // identification replaces an earlier one.
        for (const TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList())
            if (const auto* volume = dynamic_cast<const TagLib::ID3v2::RelativeVolumeFrame*>(frame))
                gains.insert(QString::fromStdString(volume->identification().to8Bit(true)), volume->volumeAdjustment());
    }
    return gains;
}

QString Id3v2Text(const QString& path, const char* id)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    // Gives an empty text when there is no ID3v2 tag or no frame with `id`; otherwise the text of
    // the first such frame.
    if (!file.hasID3v2Tag() || file.ID3v2Tag()->frameListMap()[id].isEmpty())
        return QString();
    return QString::fromStdString(file.ID3v2Tag()->frameListMap()[id].front()->toString().to8Bit(true));
}

QMap<QString, QString> ApeItems(const QString& path)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    QMap<QString, QString> items;
    if (file.hasAPETag()) {
        // Keys are kept as stored, so upper- and lower-case spellings stay apart.
        for (const auto& [key, item] : file.APETag()->itemListMap())
            items.insert(QString::fromStdString(key.to8Bit(true)), QString::fromStdString(item.toString().to8Bit(true)));
    }
    return items;
}

QList<QByteArray> RenderedId3v2Frames(const QString& path)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    QList<QByteArray> frames;
    if (file.hasID3v2Tag()) {
        // Each frame is rendered as TagLib writes it, in the tag's order.
        for (const TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList())
            frames.append(Bytes(frame->render()));
    }
    return frames;
}

int Id3v2Version(const QString& path)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    // The major version, such as 3 or 4; 0 when the file has no ID3v2 tag.
    return file.hasID3v2Tag() ? static_cast<int>(file.ID3v2Tag()->header()->majorVersion()) : 0;
}

QByteArray RenderedId3v1(const QString& path)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    return file.hasID3v1Tag() ? Bytes(file.ID3v1Tag()->render()) : QByteArray();
}

QByteArray AudioBytes(const QString& path)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    const long first = file.firstFrameOffset();
    // A trailing ID3v1 tag is always 128 bytes. For example, with a length of 10000, the first
    // frame at 2048 and an ID3v1 tag, 7824 bytes are read.
    const long end = file.hasID3v1Tag() ? file.length() - 128 : file.length();
    QFile raw(path);
    // A negative offset means no MPEG frame was found, and the result is empty.
    if (first < 0 || !raw.open(QIODevice::ReadOnly) || !raw.seek(first))
        return QByteArray();
    return raw.read(end - first);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaggedMp3.h"

#include <QFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>

namespace {

TagLib::String Text(const QString& text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

QByteArray Bytes(const TagLib::ByteVector& bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A front cover: a 16 × 16 PNG of one colour.
TagLib::ByteVector CoverPng()
{
    static const char png[] =
        "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x10\x00\x00\x00\x10\x08\x02\x00\x00\x00\x90\x91"
        "\x68\x36\x00\x00\x00\x16IDAT\x78\xda\x63\x38\xa1\x11\x45\x12\x62\x18\xd5\x30\xaa\x61\xf8\x6a"
        "\x00\x00\xde\xa7\x4a\x10\x38\x9e\x71\x79\x00\x00\x00\x00IEND\xae\x42\x60\x82";
    return TagLib::ByteVector(png, sizeof png - 1);
}

void AddText(TagLib::ID3v2::Tag* tag, const char* id, const QString& text, TagLib::String::Type encoding)
{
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
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    AddText(tag, "TIT2", QStringLiteral("Ünïcødé"), encoding);
    AddText(tag, "TPE1", QStringLiteral("The Artist"), TagLib::String::Latin1);
    AddText(tag, "TALB", QStringLiteral("Album Ø"), encoding);
    AddText(tag, "TPE2", QStringLiteral("Album Artist"), TagLib::String::Latin1);
    AddText(tag, "TCOM", QStringLiteral("Compösér"), encoding);
    AddText(tag, "TRCK", QStringLiteral("3/12"), TagLib::String::Latin1);
    AddText(tag, "TDRC", QStringLiteral("2021"), TagLib::String::Latin1);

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

    TagLib::ID3v1::Tag* v1 = file.ID3v1Tag(true);
    v1->setTitle(Text(QStringLiteral("Ünïcødé")));
    v1->setArtist("The Artist");
    v1->setComment("v1 comment");
    v1->setYear(2021);
    v1->setTrack(3);
    v1->setGenreNumber(17);

    const auto version = id3v2Version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    if (!file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripOthers, version, TagLib::File::DoNotDuplicate))
        qFatal("could not tag %s", qPrintable(path));
}

QList<QByteArray> RenderedId3v2Frames(const QString& path)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    QList<QByteArray> frames;
    if (file.hasID3v2Tag()) {
        for (const TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList())
            frames.append(Bytes(frame->render()));
    }
    return frames;
}

int Id3v2Version(const QString& path)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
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
    const long end = file.hasID3v1Tag() ? file.length() - 128 : file.length();
    QFile raw(path);
    if (first < 0 || !raw.open(QIODevice::ReadOnly) || !raw.seek(first))
        return QByteArray();
    return raw.read(end - first);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/LoudnessTags.h"

#include "mp3/ReadOnlyMp3File.h"

#include <QRegularExpression>
#include <QStringList>

#include <taglib/apetag.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/relativevolumeframe.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Both album keys map to one kind, because album values are dropped rather than rewritten.
enum class Value { None, TrackGain, TrackPeak, Album };

Value ValueOfKey(const TagLib::String& key)
{
    // Keys are compared in upper case, so "replaygain_track_gain" matches as well.
    const TagLib::String upper = key.upper();
    if (upper == "REPLAYGAIN_TRACK_GAIN")
        return Value::TrackGain;
    if (upper == "REPLAYGAIN_TRACK_PEAK")
        return Value::TrackPeak;
    if (upper == "REPLAYGAIN_ALBUM_GAIN" || upper == "REPLAYGAIN_ALBUM_PEAK")
        return Value::Album;
    return Value::None;
}

QString FromTagLib(const TagLib::String& text)
{
    // to8Bit(true) gives UTF-8, which fromStdString reads.
    return QString::fromStdString(text.to8Bit(true));
}

TagLib::String ToTagLib(const QString& text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

// `number` written as `old` writes its number: spaces before it, a "+" on gains that had one,
// the decimal mark and number of decimals, and whatever follows (" dB").
QString InFormOf(const QString& old, double number, bool gain)
{
    // The groups are the leading blanks (1), the sign (2), the decimal mark (3), the decimals (4)
    // and the rest (5). With old " +1.50 dB" and -3.456, the result is " -3.46 dB".
    static const QRegularExpression form(QStringLiteral("^(\\s*)([+-]?)\\d*(?:([.,])(\\d*))?(.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = form.match(old);
    if (!match.hasMatch())
        return QString::number(number, 'f', gain ? 2 : 6) + (gain ? QStringLiteral(" dB") : QString());
    // With no decimal mark in the old text, the number is written whole: "-7 dB" gives "-3" for
    // -3.4.
    const int decimals = static_cast<int>(match.capturedLength(4));
    QString text = QString::number(std::abs(number), 'f', decimals);
    if (!match.captured(3).isEmpty())
        text.replace(u'.', match.captured(3));
    // A negative number that rounds to zero keeps the old sign rule. With old "+0.5 dB" and -0.01,
    // the text "0.0" has no non-zero digit, so the result is "+0.0 dB".
    const QString sign = number < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]")))
                             ? QStringLiteral("-")
                             : (match.captured(2) == QStringLiteral("+") ? QStringLiteral("+") : QString());
    return match.captured(1) + sign + text + match.captured(5);
}

LoudnessEdit UpdateValue(Value value, const std::optional<TrackLoudness>& loudness, const QString& old,
                         const std::function<void(const QString&)>& write)
{
    // A key that holds no loudness value is left as it is, with the default edit.
    if (value == Value::None)
        return {};
    if (value == Value::Album)
        return {false, LoudnessReason::AlbumDropped};
    if (!loudness)
        return {false, LoudnessReason::Unmeasured};
    // A gain keeps the old text's form, or two decimals and " dB" when none is found. A peak falls
    // back to six decimals.
    write(value == Value::TrackGain ? InFormOf(old, loudness->gainDb, true) : InFormOf(old, loudness->peak, false));
    return {};
}

// The peak of an RVA2 channel: an unsigned number of the frame's own width, full scale at its
// top bit.
TagLib::ByteVector PeakBits(double peak, unsigned char bits)
{
    // The width is rounded up to whole bytes, written most significant first. With 16 bits, a peak
    // of 0.5 becomes 16384, the bytes 0x40 0x00; a peak of 2.5 gives 81920, which is capped at
    // 65535.
    const int bytes = (bits + 7) / 8;
    const double top = std::ldexp(1.0, bits) - 1;
    double scaled = std::min(top, std::round(peak * std::ldexp(1.0, bits - 1)));
    TagLib::ByteVector data(static_cast<unsigned>(bytes), '\0');
    for (int at = bytes - 1; at >= 0; --at) {
        data[static_cast<unsigned>(at)] = static_cast<char>(static_cast<unsigned char>(std::fmod(scaled, 256)));
        scaled = std::floor(scaled / 256);
    }
    return data;
}

LoudnessEdit UpdateRelativeVolume(TagLib::ID3v2::RelativeVolumeFrame& frame,
                                  const std::optional<TrackLoudness>& loudness)
{
    // The identification is compared in upper case; album frames are dropped, not rewritten.
    if (frame.identification().upper() == "ALBUM")
        return {false, LoudnessReason::AlbumDropped};
    if (!loudness)
        return {false, LoudnessReason::Unmeasured};
    // Every channel the frame holds gets the same track gain. A peak is written only when its
    // width is between 1 and 32 bits.
    for (const auto channel : frame.channels()) {
        frame.setVolumeAdjustment(static_cast<float>(loudness->gainDb), channel);
        TagLib::ID3v2::RelativeVolumeFrame::PeakVolume peak = frame.peakVolume(channel);
        if (peak.bitsRepresentingPeak > 0 && peak.bitsRepresentingPeak <= 32) {
            peak.peakVolume = PeakBits(loudness->peak, peak.bitsRepresentingPeak);
            frame.setPeakVolume(peak, channel);
        }
    }
    return {};
}

// Sound Check's ten hexadecimal numbers: the adjustment of each channel as 1000 and as 2500
// times the power ratio (1 and 2, 3 and 4) and the peak of each channel in 16-bit sample
// steps (7 and 8); the others stay.
LoudnessEdit UpdateSoundCheck(TagLib::ID3v2::CommentsFrame& frame, const std::optional<TrackLoudness>& loudness)
{
    const QString old = FromTagLib(frame.text());
    // Runs of spaces count as one separator, so the numbers are found however they were spaced.
    QStringList numbers = old.split(u' ', Qt::SkipEmptyParts);
    // What is not Sound Check's form is no loudness this program can read, so it stays as it was.
    if (numbers.size() != 10)
        return {};
    if (!loudness)
        return {false, LoudnessReason::Unmeasured};
    // The power ratio for the gain: -6 dB gives about 3.98, so the first two numbers become 3981,
    // hex "f8d", padded to the old width.
    const double ratio = std::pow(10.0, -loudness->gainDb / 10);
    const auto hex = [&](double value, const QString& like) {
        // Values are clamped to what 32 bits hold.
        const qulonglong clamped = static_cast<qulonglong>(std::clamp(std::round(value), 0.0, 4294967295.0));
        QString text = QString::number(clamped, 16).rightJustified(like.size(), u'0');
        // An old number without capital letters, including one of digits only, gets lower-case
        // hex; any other gets upper case.
        return like == like.toLower() ? text : text.toUpper();
    };
    for (const int at : {0, 1})
        numbers[at] = hex(1000 * ratio, numbers[at]);
    for (const int at : {2, 3})
        numbers[at] = hex(2500 * ratio, numbers[at]);
    // A full-scale peak of 1.0 becomes 32768, hex "8000".
    for (const int at : {6, 7})
        numbers[at] = hex(loudness->peak * 32768, numbers[at]);
    // The blanks before the first number are kept; spacing between the numbers becomes single
    // spaces.
    const QString leading = old.left(old.indexOf(QRegularExpression(QStringLiteral("\\S"))));
    frame.setText(ToTagLib(leading + numbers.join(u' ')));
    return {};
}

}  // namespace

bool HasLoudnessTags(const QString& path)
{
    // A file that cannot be opened is taken to have no loudness tags.
    const ReadOnlyMp3File opened(path);
    if (!opened.File())
        return false;
    TagLib::MPEG::File& file = *opened.File();
    if (file.hasAPETag()) {
        // Album keys count too, since they are dropped when the file is converted.
        for (const auto& [key, item] : file.APETag()->itemListMap())
            if (ValueOfKey(key) != Value::None)
                return true;
    }
    if (!file.hasID3v2Tag())
        return false;
    // An ID3v2 tag counts when any of its frames is a loudness user text, an "iTunNORM" comment or
    // any RVA2 frame.
    for (const TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList()) {
        if (const auto* userText = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
            userText && ValueOfKey(userText->description()) != Value::None)
            return true;
        if (const auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(frame);
            comment && comment->description() == "iTunNORM")
            return true;
        if (dynamic_cast<const TagLib::ID3v2::RelativeVolumeFrame*>(frame))
            return true;
    }
    return false;
}

LoudnessEdit UpdateLoudnessFrame(TagLib::ID3v2::Frame& frame, const std::optional<TrackLoudness>& loudness)
{
    if (auto* userText = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(&frame)) {
        const TagLib::StringList fields = userText->fieldList();
        // The first field of a user text frame is its description and the second its value; a
        // frame with no value gives an empty old text.
        const QString old = fields.size() > 1 ? FromTagLib(fields[1]) : QString();
        return UpdateValue(ValueOfKey(userText->description()), loudness, old,
                           [&](const QString& text) { userText->setText(ToTagLib(text)); });
    }
    // Only comments described as "iTunNORM" are Sound Check's; other comments stay as they are.
    if (auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(&frame); comment && comment->description() == "iTunNORM")
        return UpdateSoundCheck(*comment, loudness);
    if (auto* volume = dynamic_cast<TagLib::ID3v2::RelativeVolumeFrame*>(&frame))
        return UpdateRelativeVolume(*volume, loudness);
    return {};
}

LoudnessEdit UpdateLoudnessItem(const TagLib::String& key, TagLib::APE::Item& item,
                                const std::optional<TrackLoudness>& loudness)
{
    // An APE item's current text is the form its new value is written in.
    return UpdateValue(ValueOfKey(key), loudness, FromTagLib(item.toString()),
                       [&](const QString& text) { item.setValue(ToTagLib(text)); });
}

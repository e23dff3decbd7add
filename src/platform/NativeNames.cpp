// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NativeNames.h"

#include <QUrl>

#include <sys/stat.h>

namespace {
// A byte that is no part of valid UTF-8 is kept as this plus the byte, so only U+DC80 to U+DCFF
// ever stand for bytes: any byte below 0x80 is always a valid sequence of its own.
constexpr char16_t EscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at `at`, and its code point; 0 when the bytes there
// are no valid sequence (a stray or missing continuation byte, an overlong form, an encoded
// surrogate, a code point past U+10FFFF).
int ValidSequence(const QByteArray& bytes, qsizetype at, char32_t* code)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the name is invalid, so only its lead byte is escaped and
    // the bytes after it are read again.
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        // Worked case: E2 82 AC gives 0x2, then 0x82, then 0x20AC, which is at least 0x800, so the
        // euro sign comes back with length 3.
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // E0 80 80 (value 0, below 0x800) is an overlong form, and ED A0 80 (0xD800) an encoded
    // surrogate; both are refused here.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *code = value;
    return length;
}

bool IsEscapedByte(char16_t unit)
{
    return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF;
}
}  // namespace

QString DecodeNativeName(const QByteArray& name)
{
    QString text;
    text.reserve(name.size());
    for (qsizetype at = 0; at < name.size();) {
        char32_t code = 0;
        const int length = ValidSequence(name, at, &code);
        // Only the one bad byte is escaped and reading restarts at the next byte, so "b\xff" reads
        // as "b" and U+DCFF, and a valid sequence after a stray byte is still decoded.
        if (length == 0) {
            text.append(QChar(EscapeBase + static_cast<unsigned char>(name.at(at))));
            ++at;
            continue;
        }
        text.append(QChar::fromUcs4(code));
        at += length;
    }
    return text;
}

QByteArray EncodeNativeName(const QString& name)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar unit = name.at(i);
        // A surrogate pair is a valid character past U+FFFF; it stays in the current run and
        // toUtf8 writes it.
        if (unit.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Other characters stay in the run; only an escaped byte ends the run here.
        if (!unit.isSurrogate() || !IsEscapedByte(unit.unicode()))
            continue;
        // The run before the escape goes out as UTF-8, then the escape as its one byte, so U+DCFF
        // becomes 0xFF.
        bytes += QStringView(name).sliced(runStart, i - runStart).toUtf8();
        bytes += static_cast<char>(unit.unicode() - EscapeBase);
        runStart = i + 1;
    }
    return bytes + QStringView(name).sliced(runStart).toUtf8();
}

bool NameIsExact(const QString& path)
{
    // Any lone surrogate, escaped byte or not, makes the path inexact; only complete pairs are
    // passed over.
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar unit = path.at(i);
        if (unit.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate())
            ++i;
        else if (unit.isSurrogate())
            return false;
    }
    return true;
}

PathStatus StatusOfPath(const QString& path)
{
    PathStatus found;
    const QByteArray native = EncodeNativeName(path);
    // An empty encoding answers all false without calling stat on an empty name.
    if (native.isEmpty())
        return found;
    struct stat status {};
    if (stat(native.constData(), &status) == 0) {
        found.exists = true;
        found.isFolder = S_ISDIR(status.st_mode);
        found.isFile = S_ISREG(status.st_mode);
    }
    // lstat is asked separately, so a dangling link has exists false and isLink true.
    found.isLink = lstat(native.constData(), &status) == 0 && S_ISLNK(status.st_mode);
    return found;
}

QStringList NativeArguments(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(DecodeNativeName(QByteArray(argv[i])));
    return arguments;
}

QString LocalFileOfUrl(const QUrl& url)
{
    // toLocalFile() decodes the percent-encoded bytes as Qt decodes names, into U+FFFD.
    const QString path = DecodeNativeName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    // Qt's own conversion is kept for a path with no escaped byte; a path with one uses the
    // decoded text, so its bytes survive.
    return NameIsExact(path) ? url.toLocalFile() : path;
}

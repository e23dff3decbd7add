// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/RecordSeal.h"

#include "platform/DurableFiles.h"
#include "platform/NativeNames.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString SealKey = QStringLiteral("seal");
// The key is 32 bytes, which is also the HMAC-SHA-256 block-free key length used throughout.
constexpr qsizetype KeyBytes = 32;

QByteArray ReadKey(const QString& path)
{
    QFile file(path);
    // One byte more than a key is read, so a longer file is caught. Any size but exactly 32 bytes,
    // or an unreadable file, gives an empty key, which counts as none.
    const QByteArray key = file.open(QIODevice::ReadOnly) ? file.read(KeyBytes + 1) : QByteArray();
    return key.size() == KeyBytes ? key : QByteArray();
}
}  // namespace

RecordSeal::RecordSeal(const QString& folder)
    : folder_(folder), keyFile_(folder + QStringLiteral("/key")), key_(ReadKey(keyFile_))
{
}

QString RecordSeal::MakeKey()
{
    // An existing key is never replaced, since that would break every seal already written.
    if (!key_.isEmpty())
        return {};
    QByteArray key(KeyBytes, Qt::Uninitialized);
    // Eight 32-bit words fill the 32 bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), KeyBytes / sizeof(quint32));
    // Made whole under a name of its own, then put in place, so that a crash leaves no half key.
    const QString draft = keyFile_ + QStringLiteral(".new");
    // Mode 0600 keeps the key to this user. O_TRUNC clears a draft left by an earlier crash.
    const int descriptor = open(EncodeNativeName(draft).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return qt_error_string(errno);
    const bool written = write(descriptor, key.constData(), size_t(key.size())) == key.size() && fsync(descriptor) == 0;
    // errno is saved before close, which may change it.
    const int error = errno;
    close(descriptor);
    if (!written) {
        QFile::remove(draft);
        return qt_error_string(error);
    }
    // Another run may have made one meanwhile; link() keeps the first.
    if (link(EncodeNativeName(draft).constData(), EncodeNativeName(keyFile_).constData()) != 0 && errno != EEXIST) {
        const QString reason = qt_error_string(errno);
        QFile::remove(draft);
        return reason;
    }
    QFile::remove(draft);
    // The key is read back rather than kept from memory, because link may have left another run's
    // key in place. All runs then seal with one key.
    key_ = ReadKey(keyFile_);
    if (key_.isEmpty())
        return QStringLiteral("its key %1 cannot be read").arg(keyFile_);
    // The folder is synced so that the key's new name stands on disk; the result is its error text
    // or empty.
    return SyncFolderToDisk(folder_);
}

QByteArray RecordSeal::SealOf(const QString& recordName, const QJsonObject& object) const
{
    // The record's name and a newline go before the compact JSON, so the same object in another
    // record gets a different seal.
    return QMessageAuthenticationCode::hash(recordName.toUtf8() + '\n' + QJsonDocument(object).toJson(QJsonDocument::Compact),
                                            key_, QCryptographicHash::Sha256)
        .toHex();
}

QByteArray RecordSeal::Sealed(const QString& recordName, QJsonObject object) const
{
    // The seal is taken over the object before the seal field is added. Opened removes that field
    // before hashing again, so both sides hash the same object.
    object.insert(SealKey, QString::fromLatin1(SealOf(recordName, object)));
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QJsonObject> RecordSeal::Opened(const QString& recordName, const QByteArray& line) const
{
    // With no key, every line is refused, whatever seal it carries.
    if (key_.isEmpty())
        return std::nullopt;
    QJsonObject object = QJsonDocument::fromJson(line).object();
    // A line that is not a JSON object, or whose seal is missing or not a string, gives an empty
    // seal and is refused.
    const QByteArray seal = object.take(SealKey).toString().toLatin1();
    if (seal.isEmpty() || seal != SealOf(recordName, object))
        return std::nullopt;
    return object;
}

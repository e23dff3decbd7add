// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TrashFolder.h"

#include "platform/DurableFiles.h"
#include "platform/NativeNames.h"
#include "platform/PathUtils.h"
#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString Files = QStringLiteral("/files");
const QString Info = QStringLiteral("/info");
const QString InfoSuffix = QStringLiteral(".trashinfo");
constexpr qint64 CopyChunk = 1 << 20;

std::optional<struct stat> StatOf(const QString& path, bool followLinks = true)
{
    struct stat status {};
    const QByteArray native = EncodeNativeName(path);
    if ((followLinks ? stat(native.constData(), &status) : lstat(native.constData(), &status)) != 0)
        return std::nullopt;
    return status;
}

QString HomeTrash()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.startsWith(u'/'))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Trash");
}

// Makes `folder` (mode 0700) when missing; it must then be a real folder, not a link.
QString MakeOwnFolder(const QString& folder)
{
    const QByteArray native = EncodeNativeName(folder);
    if (mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return qt_error_string(errno);
    const std::optional<struct stat> status = StatOf(folder, false);
    if (!status || !S_ISDIR(status->st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    return {};
}

// Makes the Trash at `folder` with its two folders; why it cannot be used, else an empty text.
QString MakeTrash(const QString& folder)
{
    if (!QDir().mkpath(FolderOfPath(folder)))
        return QStringLiteral("%1 cannot be made").arg(FolderOfPath(folder));
    for (const QString& each : {folder, folder + Files, folder + Info}) {
        const QString problem = MakeOwnFolder(each);
        if (!problem.isEmpty())
            return problem;
    }
    if (access(EncodeNativeName(folder + Files).constData(), W_OK | X_OK) != 0
        || access(EncodeNativeName(folder + Info).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("%1 cannot be written (%2)").arg(folder, qt_error_string(errno));
    return {};
}

// The device of the nearest folder of `path` that exists.
dev_t DeviceOfNearest(QString path)
{
    for (;;) {
        if (const std::optional<struct stat> status = StatOf(path))
            return status->st_dev;
        if (path == QStringLiteral("/"))
            return 0;
        path = QFileInfo(path).path();
    }
}

// The top folder of the disk that holds `folder`: the last folder up the tree on its device.
QString TopFolderOf(const QString& folder, dev_t device)
{
    QString top = QFileInfo(folder).canonicalFilePath();
    while (top != QStringLiteral("/")) {
        const QString parent = QFileInfo(top).path();
        const std::optional<struct stat> status = StatOf(parent);
        if (!status || status->st_dev != device)
            break;
        top = parent;
    }
    return top;
}

// The disk's shared Trash folder, when an administrator made one as desktops expect it: a
// real folder, not a link, with the sticky bit so that no user removes another's files.
bool SharedTrashIsSound(const QString& top)
{
    const std::optional<struct stat> shared = StatOf(top + QStringLiteral("/.Trash"), false);
    return shared && S_ISDIR(shared->st_mode) && (shared->st_mode & S_ISVTX);
}

QString DeletionDateText(const QDateTime& deleted)
{
    return deleted.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The name "stem.N.ext" for the Nth file of one name in the Trash.
QString NumberedName(const QString& name, int number)
{
    if (number == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return name + u'.' + QString::number(number);
    return name.left(dot) + u'.' + QString::number(number) + name.mid(dot);
}

QString WriteAll(int descriptor, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return qt_error_string(errno);
        done += written;
    }
    return {};
}

// Copies the regular file at `from` to the new file `to`, with its permissions and times;
// the hash of what was copied, or nothing (with `error`).
std::optional<QByteArray> CopyNew(const QString& from, const QString& to, QString* error)
{
    QFile source;
    if (!OpenRegularFile(source, from)) {
        *error = QStringLiteral("it could not be read");
        return std::nullopt;
    }
    struct stat status {};
    fstat(source.handle(), &status);
    const int target = open(EncodeNativeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            status.st_mode & 07777);
    if (target < 0) {
        *error = qt_error_string(errno);
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    qint64 left = status.st_size;
    while (left > 0 && error->isEmpty()) {
        const QByteArray chunk = source.read(std::min(left, CopyChunk));
        if (chunk.isEmpty())
            *error = QStringLiteral("it could not be read to its end");
        hash.addData(chunk);
        left -= chunk.size();
        if (error->isEmpty())
            *error = WriteAll(target, chunk);
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    futimens(target, times);
    if (error->isEmpty() && fsync(target) != 0)
        *error = qt_error_string(errno);
    close(target);
    if (!error->isEmpty()) {
        QFile::remove(to);
        return std::nullopt;
    }
    return hash.result().toHex();
}
}  // namespace

TrashFolder TrashFolder::For(const QString& path)
{
    TrashFolder trash;
    const QString home = HomeTrash();
    const std::optional<struct stat> file = StatOf(path);
    if (!file) {
        trash.problem_ = QStringLiteral("%1 cannot be looked at").arg(path);
        return trash;
    }
    if (DeviceOfNearest(home) == file->st_dev) {
        trash.folder_ = home;
        trash.problem_ = MakeTrash(home);
        return trash;
    }
    const QString top = TopFolderOf(QFileInfo(path).absolutePath(), file->st_dev);
    const QString uid = QString::number(getuid());
    trash.topFolder_ = top;
    if (SharedTrashIsSound(top)) {
        trash.folder_ = top + QStringLiteral("/.Trash/") + uid;
        trash.problem_ = MakeTrash(trash.folder_);
        if (trash.problem_.isEmpty())
            return trash;
    }
    trash.folder_ = (top == QStringLiteral("/") ? QString() : top) + QStringLiteral("/.Trash-") + uid;
    trash.problem_ = MakeTrash(trash.folder_);
    return trash;
}

std::optional<TrashEntry> TrashFolder::Reserve(const QString& original, const QDateTime& deleted, QString* error) const
{
    if (!IsUsable()) {
        *error = problem_;
        return std::nullopt;
    }
    // The home Trash names the file by its full path; a disk's own by its path on the disk, so
    // that it still finds it when the disk is mounted elsewhere.
    QString named = original;
    if (!topFolder_.isEmpty()) {
        const QString top = topFolder_ == QStringLiteral("/") ? QString() : topFolder_;
        const QString canonical = QFileInfo(FolderOfPath(original)).canonicalFilePath() + u'/' + FileNameOfPath(original);
        if (canonical.startsWith(top + u'/'))
            named = canonical.mid(top.size() + 1);
    }
    const QByteArray text = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(EncodeNativeName(named), "/")
                            + "\nDeletionDate=" + DeletionDateText(deleted).toLatin1() + '\n';
    const QString name = FileNameOfPath(original);
    for (int number = 1;; ++number) {
        const TrashEntry entry{folder_ + Files + u'/' + NumberedName(name, number),
                               folder_ + Info + u'/' + NumberedName(name, number) + InfoSuffix};
        // The description comes first, made only where none stands: it holds the name.
        const int descriptor =
            open(EncodeNativeName(entry.infoPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0) {
            *error = QStringLiteral("%1: %2").arg(entry.infoPath, qt_error_string(errno));
            return std::nullopt;
        }
        QString problem = WriteAll(descriptor, text);
        if (problem.isEmpty() && fsync(descriptor) != 0)
            problem = qt_error_string(errno);
        close(descriptor);
        if (problem.isEmpty() && StatOf(entry.filePath, false)) {
            QFile::remove(entry.infoPath);
            continue;
        }
        if (problem.isEmpty())
            problem = SyncFolderToDisk(folder_ + Info);
        if (!problem.isEmpty()) {
            QFile::remove(entry.infoPath);
            *error = QStringLiteral("%1: %2").arg(entry.infoPath, problem);
            return std::nullopt;
        }
        return entry;
    }
}

QString KeepInTrash(const QString& original, const TrashEntry& entry, const QByteArray& content)
{
    const QString files = FolderOfPath(entry.filePath);
    if (link(EncodeNativeName(original).constData(), EncodeNativeName(entry.filePath).constData()) != 0) {
        // exFAT and FAT give a file one name only, and no second name reaches across two
        // mounts of one disk; then the Trash holds a copy, checked against what was read, and
        // the original leaves its name only as the result takes it.
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK && errno != EXDEV)
            return qt_error_string(errno);
        QString error;
        const std::optional<QByteArray> copied = CopyNew(original, entry.filePath, &error);
        if (!copied)
            return error;
        if (*copied != content) {
            QFile::remove(entry.filePath);
            return QStringLiteral("it changed while it was being kept in the Trash");
        }
    }
    const QString error = SyncFolderToDisk(files);
    if (!error.isEmpty())
        QFile::remove(entry.filePath);
    return error;
}

void Withdraw(const TrashEntry& entry)
{
    QFile::remove(entry.filePath);
    QFile::remove(entry.infoPath);
}

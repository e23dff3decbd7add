// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuseDisk.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace {
constexpr int ReleaseWaits = 200;
constexpr int ReleaseWaitMs = 50;

struct Tools {
    QString make;           // the program that formats the image
    QStringList makeFirst;  // its arguments before the image
    QString mount;
    QStringList mountOptions;
    QString package;
};

Tools ToolsOf(FuseDisk::Kind kind)
{
    switch (kind) {
    case FuseDisk::Kind::ExFat:
        return {QStringLiteral("mkfs.exfat"), {}, QStringLiteral("mount.exfat-fuse"), {},
                QStringLiteral("exfatprogs and exfat-fuse")};
    case FuseDisk::Kind::Ntfs:
        return {QStringLiteral("mkntfs"), {QStringLiteral("-F"), QStringLiteral("-Q"), QStringLiteral("-q")},
                QStringLiteral("ntfs-3g"), {}, QStringLiteral("ntfs-3g")};
    case FuseDisk::Kind::NtfsIgnoringCase:
        return {QStringLiteral("mkntfs"), {QStringLiteral("-F"), QStringLiteral("-Q"), QStringLiteral("-q")},
                QStringLiteral("lowntfs-3g"), {QStringLiteral("-o"), QStringLiteral("ignore_case")},
                QStringLiteral("ntfs-3g")};
    }
    return {};
}

// The program's path, looked up also where root's programs live.
QString Program(const QString& name)
{
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/local/bin"),
                                                 QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                                 QStringLiteral("/sbin"), QStringLiteral("/bin")});
}
}  // namespace

FuseDisk::FuseDisk(Kind kind, const QString& folder, int megabytes)
    : kind_(kind), folder_(QDir::cleanPath(folder)), image_(imageFolder_.filePath(QStringLiteral("disk.img")))
{
    const Tools tools = ToolsOf(kind);
    if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
        reason_ = QStringLiteral("/dev/fuse is missing, so no FUSE file system can be mounted");
        return;
    }
    if (!QFile::exists(QStringLiteral("/dev/loop-control"))) {
        reason_ = QStringLiteral("/dev/loop-control is missing, so no image can be attached as a disk");
        return;
    }
    for (const QString& program : {tools.make, tools.mount, QStringLiteral("losetup")}) {
        if (Program(program).isEmpty()) {
            reason_ = QStringLiteral("%1 is not installed (Debian: %2)").arg(program, tools.package);
            return;
        }
    }
    QDir().mkpath(folder_);
    QFile image(image_);
    if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(megabytes) * 1024 * 1024)) {
        reason_ = QStringLiteral("the image %1 could not be made: %2").arg(image_, image.errorString());
        return;
    }
    image.close();
    QString output;
    if (RunTool(Program(tools.make), tools.makeFirst + QStringList{image_}, &output) != 0) {
        reason_ = QStringLiteral("%1 failed: %2").arg(tools.make, output.trimmed());
        return;
    }
    mounted_ = Attach() && Mount();
}

FuseDisk::~FuseDisk()
{
    Unmount();
    Detach();
}

bool FuseDisk::Replug()
{
    Unmount();
    Detach();
    // The daemon of the old mount lets go of the image only once it has written it back; a disk
    // plugged in before that reads it half written.
    for (int wait = 0; wait < ReleaseWaits && ImageIsAttached(); ++wait)
        QThread::msleep(ReleaseWaitMs);
    mounted_ = Attach() && Mount();
    return mounted_;
}

bool FuseDisk::ImageIsAttached() const
{
    QString output;
    return RunTool(Program(QStringLiteral("losetup")), {QStringLiteral("-j"), image_}, &output) != 0
           || !output.trimmed().isEmpty();
}

bool FuseDisk::Attach()
{
    QString output;
    if (RunTool(Program(QStringLiteral("losetup")), {QStringLiteral("-f"), QStringLiteral("--show"), image_}, &output)
        != 0) {
        reason_ = QStringLiteral("no loop device could be attached: %1").arg(output.trimmed());
        return false;
    }
    device_ = output.trimmed();
    return true;
}

bool FuseDisk::Mount()
{
    const Tools tools = ToolsOf(kind_);
    QString output;
    if (RunTool(Program(tools.mount), tools.mountOptions + QStringList{device_, folder_}, &output) != 0) {
        reason_ = QStringLiteral("%1 could not mount %2: %3").arg(tools.mount, device_, output.trimmed());
        return false;
    }
    return true;
}

void FuseDisk::Unmount()
{
    // A FUSE disk's daemon lets go of the loop device only once the unmount is through, and a
    // program killed a moment ago may leave a child that still holds a file open there.
    for (int wait = 0; mounted_ && wait < ReleaseWaits; ++wait) {
        if (RunTool(Program(QStringLiteral("umount")), {folder_}) == 0)
            break;
        QThread::msleep(ReleaseWaitMs);
    }
    // Never left mounted after the test, whatever still holds it.
    if (mounted_ && RunTool(Program(QStringLiteral("mountpoint")), {QStringLiteral("-q"), folder_}) == 0)
        RunTool(Program(QStringLiteral("umount")), {QStringLiteral("-l"), folder_});
    mounted_ = false;
}

void FuseDisk::Detach()
{
    if (!device_.isEmpty())
        RunTool(Program(QStringLiteral("losetup")), {QStringLiteral("-d"), device_});
    device_.clear();
}

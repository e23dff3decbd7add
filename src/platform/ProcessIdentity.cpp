// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessIdentity.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <unistd.h>

qint64 OwnProcessId()
{
    return getpid();
}

bool ProgramHasEnded(qint64 pid)
{
    if (pid <= 0)
        return true;
    return pid != OwnProcessId() && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

namespace {
// The start time of process `pid`, the 22nd field of its stat line; the name in the second
// field may hold blanks and parentheses, so counting starts after its last ")".
std::optional<quint64> StartTicksOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.read(4096);
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr int StartField = 22 - 3;  // fields counted from the third
    bool ok = false;
    const quint64 ticks = fields.value(StartField).toULongLong(&ok);
    return ok ? std::optional(ticks) : std::nullopt;
}

QByteArray BootId()
{
    QFile boot(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return boot.open(QIODevice::ReadOnly) ? boot.read(64).trimmed().replace('-', QByteArray()) : QByteArray();
}
}  // namespace

QString RunIdentity::Text() const
{
    return QStringLiteral("%1.%2.%3").arg(pid).arg(startTicks).arg(QString::fromLatin1(bootId));
}

std::optional<RunIdentity> RunIdentity::FromText(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("(\\d+)\\.(\\d+)\\.([0-9a-f]+)")));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return RunIdentity{match.captured(1).toLongLong(), match.captured(2).toULongLong(), match.captured(3).toLatin1()};
}

const RunIdentity& OwnRun()
{
    static const RunIdentity own{OwnProcessId(), StartTicksOf(OwnProcessId()).value_or(0), BootId()};
    return own;
}

bool RunHasEnded(const RunIdentity& run)
{
    if (run == OwnRun())
        return false;
    if (run.bootId != OwnRun().bootId)
        return true;
    const std::optional<quint64> started = StartTicksOf(run.pid);
    // A process we may not look at counts as running, so that nothing a live run uses is taken.
    if (!started)
        return ProgramHasEnded(run.pid);
    return *started != run.startTicks;
}

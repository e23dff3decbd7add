// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <cstring>

namespace {
// One budget in milliseconds serves three waits: for pulseaudio to start, for it to answer, and
// for parec's first samples.
constexpr int StartMilliseconds = 15000;
const QByteArray ServerVariable = "PULSE_SERVER";

// The server counts as ready only when `pactl info` against `address` finishes within 5 seconds
// with exit code 0; its output is discarded.
bool Answers(const QString& address)
{
    QProcess pactl;
    pactl.setStandardOutputFile(QProcess::nullDevice());
    pactl.setStandardErrorFile(QProcess::nullDevice());
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("-s"), address, QStringLiteral("info")});
    return pactl.waitForFinished(5000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}
}  // namespace

// qgetenv gives a null array when PULSE_SERVER is unset, which the destructor tells apart from an
// empty value.
SoundServer::SoundServer() : oldServer_(qgetenv(ServerVariable))
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
        error_ = QStringLiteral("pulseaudio is not installed (Debian packages pulseaudio, pulseaudio-utils)");
        return;
    }
    const QString root = folder_.path();
    for (const QString& folder : {QStringLiteral("/home"), QStringLiteral("/run")})
        QDir().mkpath(root + folder);
    // The runtime folder is made readable, writable and searchable by its owner only.
    QFile::setPermissions(root + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Its own home, runtime folder and no configuration, also as root (who would otherwise be
    // sent to the system-wide mode), and no session bus to find.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), root + QStringLiteral("/run/pulse"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/home/.config"));
    // The bus address points at no bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    server_.setProcessEnvironment(environment);
    // Merged channels let the error texts below carry both the log and any error output in one
    // read.
    server_.setProcessChannelMode(QProcess::MergedChannels);
    // -n skips the default script, so only the two modules given here load. The sink is named
    // "preview", which gives SinkRecording its "preview.monitor". The socket takes anonymous
    // clients at run/native.
    server_.start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--system=no"),
                   QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                   QStringLiteral("--disallow-exit"), QStringLiteral("--realtime=no"),
                   QStringLiteral("--high-priority=yes"), QStringLiteral("--log-target=stderr"),
                   QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=preview rate=44100 channels=2"),
                   QStringLiteral("-L"),
                   QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1").arg(root + QStringLiteral("/run/native"))});
    if (!server_.waitForStarted(StartMilliseconds)) {
        error_ = QStringLiteral("pulseaudio could not be started: ") + server_.errorString();
        return;
    }
    QElapsedTimer waited;
    waited.start();
    // The socket file can appear before the server takes connections, so each 50 ms check also
    // asks pactl. A server that has already quit is reported at once.
    while (waited.elapsed() < StartMilliseconds) {
        if (server_.state() == QProcess::NotRunning) {
            error_ = QStringLiteral("pulseaudio ended at once: ") + QString::fromUtf8(server_.readAll());
            return;
        }
        if (QFileInfo::exists(root + QStringLiteral("/run/native")) && Answers(Address())) {
            // PULSE_SERVER is set only once the server answers, so a failed start leaves the
            // environment as it was.
            qputenv(ServerVariable, Address().toUtf8());
            return;
        }
        QThread::msleep(50);
    }
    error_ = QStringLiteral("pulseaudio did not answer: ") + QString::fromUtf8(server_.readAll());
}

SoundServer::~SoundServer()
{
    // Restores PULSE_SERVER as it was before construction, unsetting it when it was unset.
    if (oldServer_.isNull())
        qunsetenv(ServerVariable);
    else
        qputenv(ServerVariable, oldServer_);
    // The server gets 5 seconds to end after terminate before it is killed.
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
        server_.waitForFinished(5000);
    }
}

QString SoundServer::Address() const
{
    return QStringLiteral("unix:") + folder_.path() + QStringLiteral("/run/native");
}

SinkRecording::SinkRecording(const SoundServer& server, int sampleRate)
{
    // The clock starts before parec, so arrival times and Now() share one zero.
    clock_.start();
    // readyRead is handled only while an event loop or a waitFor call runs, which WaitStarted and
    // Stop provide.
    QObject::connect(&parec_, &QProcess::readyReadStandardOutput, [this] { Read(); });
    // Small pieces, so that the time each arrives tells when it sounded.
    parec_.start(QStringLiteral("parec"),
                 {QStringLiteral("-s"), server.Address(), QStringLiteral("-d"), QStringLiteral("preview.monitor"),
                  QStringLiteral("--format=float32le"), QStringLiteral("--rate=%1").arg(sampleRate),
                  QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=5"), QStringLiteral("--raw")});
}

SinkRecording::~SinkRecording()
{
    if (parec_.state() != QProcess::NotRunning) {
        parec_.kill();
        parec_.waitForFinished(5000);
    }
}

bool SinkRecording::WaitStarted()
{
    QElapsedTimer waited;
    waited.start();
    // Each waitForReadyRead can deliver readyRead and so call Read. The loop ends at the first
    // bytes, at the time limit, or when parec has quit.
    while (bytes_.isEmpty() && waited.elapsed() < StartMilliseconds && parec_.state() != QProcess::NotRunning)
        parec_.waitForReadyRead(100);
    return !bytes_.isEmpty();
}

void SinkRecording::Read()
{
    bytes_ += parec_.readAllStandardOutput();
    // A frame is two floats of four bytes. For example, 8820 bytes so far make 1102 frames, the
    // half frame not yet counted. Entries hold running totals, in the order they arrived.
    arrivals_.append({clock_.elapsed(), bytes_.size() / qint64(2 * sizeof(float))});
}

QList<float> SinkRecording::Stop()
{
    // Samples still buffered are taken in before parec is killed.
    Read();
    parec_.kill();
    parec_.waitForFinished(5000);
    // A trailing partial frame is dropped.
    const qsizetype frames = bytes_.size() / qsizetype(2 * sizeof(float));
    QList<float> stereo(frames * 2);
    std::memcpy(stereo.data(), bytes_.constData(), size_t(frames) * 2 * sizeof(float));
    QList<float> mixed(frames);
    for (qsizetype i = 0; i < frames; ++i)
        mixed[i] = (stereo[2 * i] + stereo[2 * i + 1]) / 2;
    return mixed;
}

qint64 SinkRecording::ArrivedAt(qint64 frame) const
{
    // Frame numbers start at 0, so frame N has arrived once the running total exceeds N; -1 means
    // it has not arrived yet.
    for (const auto& [time, frames] : arrivals_)
        if (frames > frame)
            return time;
    return -1;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <unistd.h>

// Saves the five variables before changing any of them; qgetenv gives a null array for a variable
// that is unset, and the destructor relies on that for XDG_STATE_HOME and XDG_DATA_HOME.
TestEnvironment::TestEnvironment()
    : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")), oldState_(qgetenv("XDG_STATE_HOME")),
      oldTemp_(qgetenv("TEMP")), oldData_(qgetenv("XDG_DATA_HOME"))
{
    // Desktop() lies below Home(), so this one call also makes the home folder inside the
    // temporary root.
    QDir().mkpath(Desktop());
    QDir().mkpath(Temp());
    QDir().mkpath(Root() + QStringLiteral("/config"));
    qputenv("HOME", Home().toUtf8());
    qputenv("XDG_CONFIG_HOME", (Root() + QStringLiteral("/config")).toUtf8());
    qputenv("TEMP", Temp().toUtf8());
    // The record of interrupted batches goes below the test's home.
    qunsetenv("XDG_STATE_HOME");
    // So does the Trash of the home disk.
    qunsetenv("XDG_DATA_HOME");
    // QSettings caches its folders at first use; point it at this test's folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Root() + QStringLiteral("/config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Root() + QStringLiteral("/config"));
}

// The two XDG variables the constructor unset are put back only when they had a value, so an unset
// one stays unset; root_ and all its folders go after this body runs.
TestEnvironment::~TestEnvironment()
{
    qputenv("HOME", oldHome_);
    qputenv("XDG_CONFIG_HOME", oldConfig_);
    if (!oldState_.isNull())
        qputenv("XDG_STATE_HOME", oldState_);
    qputenv("TEMP", oldTemp_);
    if (!oldData_.isNull())
        qputenv("XDG_DATA_HOME", oldData_);
}

// With `writable` true, QFile::remove takes away the blocking file, or does nothing while a real
// folder stands there, and mkpath then makes the folder. With false, the folder and its contents
// go first, so WriteFile can put a plain file at that very path.
void TestEnvironment::SetSettingsWritable(bool writable) const
{
    const QString folder = Root() + QStringLiteral("/config");
    if (writable) {
        QFile::remove(folder);
        QDir().mkpath(folder);
    } else {
        QDir(folder).removeRecursively();
        WriteFile(folder, "a file, not a folder");
    }
}

// For example, user id 1000 and temp "/tmp" give "/tmp/brevanto-1000".
QString TestEnvironment::PrivateFolderIn(const QString& temp)
{
    return temp + QStringLiteral("/brevanto-") + QString::number(getuid());
}

QString TestEnvironment::Path(const QString& relative) const
{
    // Only the parent of the path is made, not the path itself, so a file can still be written
    // there.
    const QString path = Root() + u'/' + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

QString TestEnvironment::ProgramFolderWith(const QMap<QString, QByteArray>& files) const
{
    const QString folder = Path(QStringLiteral("program"));
    // Path() made only the parent, so the program folder itself is made here.
    QDir().mkpath(folder);
    for (const QString& name : {QStringLiteral("HAND-M.CUR"), QStringLiteral("drag.ico")})
        QFile::copy(QStringLiteral(BREVANTO_PROGRAM_DIR "/") + name, folder + u'/' + name);
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QString path = Path(QStringLiteral("program/") + file.key());
        QFile::remove(path);
        WriteFile(path, file.value());
    }
    return folder;
}

QString TestEnvironment::Stored(const QString& key, const QString& missing) const
{
    // A fresh QSettings on the file for each read, so values written since by the program are
    // seen; keys sit in the "Brevanto" group.
    QSettings file(SettingsFile(), QSettings::IniFormat);
    return file.value(QStringLiteral("Brevanto/") + key, missing).toString();
}

void TestEnvironment::Store(const QString& key, const QString& value) const
{
    QSettings file(SettingsFile(), QSettings::IniFormat);
    file.setValue(QStringLiteral("Brevanto/") + key, value);
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    // Tests compare against the "<missing>" marker instead of telling an empty file from an absent
    // one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too, and qFatal ends the whole test run.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

int RunTool(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    // Merged channels put stderr into `output` as well, so a tool's error text is kept.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return -1;
    // -1 means no time limit; a hanging tool hangs the test.
    process.waitForFinished(-1);
    if (output)
        *output = QString::fromUtf8(process.readAll());
    // A crashed tool gives -1, like one that never started.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void MakeMp3(const QString& path, const QStringList& synth, int kbps, int sampleRate)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString output;
    // For example, the defaults with synth {"1", "sine", "440"} run "sox -n -r 44100 -c 2 -C 128
    // <path> synth 1 sine 440"; -n gives sox no input file.
    const int code = RunTool(QStringLiteral("sox"),
                             QStringList{QStringLiteral("-n"), QStringLiteral("-r"), QString::number(sampleRate),
                                         QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-C"),
                                         QString::number(kbps), path, QStringLiteral("synth")}
                                 + synth,
                             &output);
    if (code != 0)
        qFatal("sox could not make %s: %s", qPrintable(path), qPrintable(output));
}

QStringList Tones(const TestEnvironment& environment, const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names) {
        paths.append(environment.Path(QStringLiteral("in/") + name));
        MakeMp3(paths.last(), {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")});
    }
    return paths;
}

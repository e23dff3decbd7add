// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh world for one test: its own home (with a Desktop folder), settings folder and
// TEMP folder, all inside one temporary folder that is removed afterwards.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    QString Root() const { return root_.path(); }
    QString Home() const { return Root() + QStringLiteral("/home"); }
    QString Desktop() const { return Home() + QStringLiteral("/Desktop"); }
    QString Temp() const { return Root() + QStringLiteral("/temp"); }
    // The program's private folder inside the temporary folder `temp`.
    static QString PrivateFolderIn(const QString& temp);
    // Where the program keeps its record of interrupted batches.
    QString JournalFolder() const { return Home() + QStringLiteral("/.local/state/brevanto"); }
    // The Trash of the disk that holds the home folder.
    QString HomeTrash() const { return Home() + QStringLiteral("/.local/share/Trash"); }
    QString SettingsFile() const { return Root() + QStringLiteral("/config/Quillane.conf"); }
    // A file in the program's private folder, which a stand-in tool may write though it runs
    // fenced in (the program makes the folder before it starts a tool).
    QString FencedToolFile(const QString& name) const { return PrivateFolderIn(Temp()) + u'/' + name; }
    // A path inside the test's folder; its parent folders are made.
    QString Path(const QString& relative) const;
    // A program folder of the test's own, holding the given files (path inside the folder,
    // contents) beside copies of the built program folder's pointer images.
    QString ProgramFolderWith(const QMap<QString, QByteArray>& files) const;
    // The stored value of a key in the settings file, read afresh; `missing` when absent.
    QString Stored(const QString& key, const QString& missing = QStringLiteral("<missing>")) const;
    // Writes a key as the program would.
    void Store(const QString& key, const QString& value) const;
    // Puts a file where the settings folder stands, so that no write reaches the store (also as
    // root, whom permissions do not stop); false sets the folder back, empty.
    void SetSettingsWritable(bool writable) const;

private:
    QTemporaryDir root_;
    QByteArray oldHome_, oldConfig_, oldState_, oldTemp_, oldData_;
};

// The bytes of the file at `path`; "<missing>" when it cannot be read.
QByteArray Contents(const QString& path);
// Writes `bytes` as the whole file at `path`, making its parent folders.
void WriteFile(const QString& path, const QByteArray& bytes);

// Runs a program to its end and returns its exit code (-1 when it could not start).
int RunTool(const QString& program, const QStringList& arguments, QString* output = nullptr);

// Makes an MP3 with sox: `synth` are the arguments of sox's synth effect, for example
// {"2", "sine", "100"} for two seconds of a 100 Hz tone.
void MakeMp3(const QString& path, const QStringList& synth, int kbps = 128, int sampleRate = 44100);

// Makes one-second 440 Hz MP3s named `names` in the folder "in" of `environment`; returns their paths.
QStringList Tones(const TestEnvironment& environment, const QStringList& names);

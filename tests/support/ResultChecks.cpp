// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultChecks.h"

#include "CliProcess.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

// Words split on each single space, so a path can hold no space. The parent folder is made first,
// so every kind of entry can sit at any depth below `root`.
void MakeEntry(const QString& root, const QString& line)
{
    const QStringList words = line.split(u' ');
    const QString path = root + u'/' + words.at(1);
    QDir().mkpath(QFileInfo(path).path());
    const QString kind = words.at(0);
    if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QStringLiteral("mp3")) {
        // The third and fourth words, seconds and hertz, go to MakeMp3 with a sine wave between
        // them.
        MakeMp3(path, {words.at(2), QStringLiteral("sine"), words.at(3)});
    } else if (kind == QStringLiteral("wav") || kind == QStringLiteral("flac")) {
        // sox synthesises a 300 Hz sine, stereo at 44100 Hz, lasting the given seconds; it picks
        // WAV or FLAC from the path's extension.
        QCOMPARE(RunTool(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                                 QStringLiteral("-c"), QStringLiteral("2"), path, QStringLiteral("synth"),
                                                 words.at(2), QStringLiteral("sine"), QStringLiteral("300")}),
                 0);
    } else if (kind == QStringLiteral("link")) {
        // The target is stored as written, so a relative target resolves from the link's own
        // folder and not from `root`.
        QVERIFY(QFile::link(words.at(2), path));
    } else {
        // Every other kind, "hardlink" among them, makes a hard link to the file at `root` plus
        // the third word; ::link returns 0 on success.
        QCOMPARE(::link(QFile::encodeName(root + u'/' + words.at(2)).constData(), QFile::encodeName(path).constData()), 0);
    }
}

// Folders themselves are not listed, so an empty folder leaves no trace. A QMap keeps the paths
// sorted, so two trees compare equal whatever order the files were found in.
QMap<QString, QByteArray> Tree(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QFileInfo info(path);
        // A symbolic link is recorded by the text of its target and not by the bytes it leads to,
        // so a link and a copy of its file never compare equal.
        tree.insert(QDir(folder).relativeFilePath(path),
                    info.isSymLink() ? QByteArray("link to ") + QFile::encodeName(info.symLinkTarget()) : Contents(path));
    }
    return tree;
}

QByteArray OneConversion(const TestEnvironment& environment, const QString& original, const QStringList& settings)
{
    // The counter is shared by every call in the process, giving reference/1/, reference/2/ and so
    // on, so no conversion overwrites an earlier one.
    static int count = 0;
    const QString folder = environment.Path(QStringLiteral("reference/%1/").arg(++count));
    QDir().mkpath(folder);
    const CliResult result = RunCli(settings + QStringList{"--output", folder, original}, environment.Root());
    // A failed conversion only warns; the bytes read below are then whatever Contents gives for
    // the missing result.
    if (result.exitCode != 0)
        qWarning("%s", qPrintable(result.out + result.err));
    // The result is named after the original with its last extension swapped: "a.b.flac" yields
    // "a.b.mp3".
    return Contents(folder + QFileInfo(original).completeBaseName() + QStringLiteral(".mp3"));
}

void CheckResults(const TestEnvironment& environment, const QString& root, const QStringList& setup,
                  const QStringList& settings, const QStringList& arguments, const QStringList& expected, const QString& summary)
{
    for (const QString& line : setup)
        MakeEntry(root, line);
    // This snapshot is taken before any program runs, so both the refusal check and the
    // "unchanged" expectations compare against the files as they were made.
    const QMap<QString, QByteArray> before = Tree(root);
    const QString refused = QStringLiteral("refused: ");
    if (summary.startsWith(refused)) {
        const CliResult result = RunCli(settings + arguments, root);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QString());
        // For example, with `root` "/tmp/r", "refused: X in ROOT" must begin standard error as
        // "brevanto-cli: X in /tmp/r".
        const QString refusal = QStringLiteral("brevanto-cli: ") + summary.mid(refused.size()).replace(QStringLiteral("ROOT"), root);
        QVERIFY2(result.err.startsWith(refusal), qPrintable(result.err));
        QCOMPARE(Tree(root), before);
        return;
    }
    const QString pristine = environment.Path(QStringLiteral("pristine"));
    QDir().mkpath(pristine);
    QMap<QString, QByteArray> wanted;
    for (const QString& line : expected) {
        const QStringList words = line.split(u' ');
        if (words.size() == 1) {
            // A single word means the file must keep the bytes it had when it was made.
            wanted.insert(words.at(0), before.value(words.at(0)));
            continue;
        }
        // Each source is copied into pristine/N/, where N is the number of entries so far. Copies
        // of sources with the same file name therefore never collide, and every reference is made
        // from the source before the real run can change it.
        const QString copy = pristine + u'/' + QString::number(wanted.size()) + u'/' + QFileInfo(words.at(1)).fileName();
        QDir().mkpath(QFileInfo(copy).path());
        QVERIFY(QFile::copy(root + u'/' + words.at(1), copy));
        // The reference uses the same settings but none of the test's arguments, and writes into a
        // folder outside `root`, so it never shows up in Tree(root).
        wanted.insert(words.at(0), OneConversion(environment, copy, settings));
    }

    const CliResult result = RunCli(settings + arguments, root);
    // The summary is compared before the exit code, so a failure prints the program's own output.
    QCOMPARE(result.out, QString(summary).replace(QStringLiteral("ROOT"), root));
    QCOMPARE(result.exitCode, 0);
    const QMap<QString, QByteArray> after = Tree(root);
    // The paths are compared first as one joined line, so a missing or extra file shows up as a
    // readable difference before any bytes are compared.
    QCOMPARE(after.keys().join(u' '), wanted.keys().join(u' '));
    for (auto file = wanted.cbegin(); file != wanted.cend(); ++file)
        QVERIFY2(after.value(file.key()) == file.value(), qPrintable(file.key()));
}

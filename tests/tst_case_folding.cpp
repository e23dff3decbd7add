// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliProcess.h"
#include "FakeTool.h"
#include "FuseDisk.h"
#include "ResultChecks.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <optional>

#include <sys/stat.h>

// Lets the data columns below hold these types.
Q_DECLARE_METATYPE(FuseDisk::Kind)
Q_DECLARE_METATYPE(std::optional<FuseDisk::Kind>)

namespace {
// Passed to every command-line run in this file, ahead of each row's arguments.
const QStringList Settings{"--bass", "5", "--treble", "-3"};

// Gives the inode number of path, or 0 when stat fails, so two missing files compare equal.
quint64 InodeOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}
}  // namespace

class CaseFoldingTest : public QObject {
    Q_OBJECT

private slots:
    void aStickKeepsItsFilesWhenPluggedInAgain_data();
    void aStickKeepsItsFilesWhenPluggedInAgain();
    void namesThatFoldAlikeAreOneName_data();
    void namesThatFoldAlikeAreOneName();
    void aResultNeverLandsOnAFileThatAppearedAtItsName_data();
    void aResultNeverLandsOnAFileThatAppearedAtItsName();
};

void CaseFoldingTest::aStickKeepsItsFilesWhenPluggedInAgain_data()
{
    QTest::addColumn<FuseDisk::Kind>("kind");
    QTest::addColumn<bool>("folds");
    // folds: whether the disk treats names that differ only in case as one file.
    QTest::newRow("exFAT") << FuseDisk::Kind::ExFat << true;
    QTest::newRow("NTFS") << FuseDisk::Kind::Ntfs << false;
    QTest::newRow("NTFS ignoring case") << FuseDisk::Kind::NtfsIgnoringCase << true;
}

void CaseFoldingTest::aStickKeepsItsFilesWhenPluggedInAgain()
{
    QFETCH(FuseDisk::Kind, kind);
    QFETCH(bool, folds);
    TestEnvironment environment;
    FuseDisk stick(kind, environment.Path(QStringLiteral("stick")));
    // Where no such disk can be mounted, the test is skipped rather than failed, and the reason is
    // shown.
    if (!stick.mounted())
        QSKIP(qPrintable(QStringLiteral("no stick to test on: ") + stick.Reason()));
    const QString song = stick.Folder() + QStringLiteral("/Song.mp3");
    WriteFile(song, "tune");
    WriteFile(stick.Folder() + QStringLiteral("/Other.mp3"), "other");
    // On a folding disk the upper-case spelling opens Song.mp3; on NTFS that keeps case it names
    // nothing.
    QCOMPARE(QFile::exists(stick.Folder() + QStringLiteral("/SONG.MP3")), folds);
    // Taken before the replug to show, on exFAT, that inode numbers do not survive it.
    const quint64 before = InodeOf(stick.Folder() + QStringLiteral("/Other.mp3"));

    // Replug unmounts the disk and mounts it again; on failure its reason is printed.
    QVERIFY2(stick.Replug(), qPrintable(stick.Reason()));
    // Looked up in another order after the replug, an exFAT stick's files come back under other
    // numbers.
    QCOMPARE(Contents(stick.Folder() + QStringLiteral("/Other.mp3")), QByteArray("other"));
    QCOMPARE(Contents(song), QByteArray("tune"));
    // Only exFAT is checked for a new number, while the contents checks above hold on every kind,
    // so files must be found again by name and not by number.
    if (kind == FuseDisk::Kind::ExFat)
        QVERIFY(InodeOf(stick.Folder() + QStringLiteral("/Other.mp3")) != before);
}

void CaseFoldingTest::namesThatFoldAlikeAreOneName_data()
{
    QTest::addColumn<FuseDisk::Kind>("kind");  // the disk mounted at "stick"
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("arguments");
    // "PATH SOURCE": PATH holds one conversion of SOURCE as it was made; "PATH": PATH is as it was
    // made; every other file below the folder must be one of these.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("summary");  // the summary's lines, "ROOT" for the test's folder

    // Two inputs whose names differ only in case, from different folders, both sent to stick/out.
    const QStringList twoFolders{"mp3 a/Song.mp3 2 440", "mp3 b/song.mp3 1 880", "folder stick/out"};
    const QStringList twoFoldersArguments{"--output", "stick/out", "a/Song.mp3", "b/song.mp3"};
    // a/Song.mp3 comes first and keeps its spelling; b/song.mp3 would fold onto that name, so its
    // result gets a numbered name and the summary counts one problem.
    QTest::newRow("exFAT: case variants from two folders into one")
        << FuseDisk::Kind::ExFat << twoFolders << twoFoldersArguments
        << QStringList{"a/Song.mp3", "b/song.mp3", "stick/out/Song.mp3 a/Song.mp3", "stick/out/song1.mp3 b/song.mp3"}
        << "Converted: 2 of 2, failed: 0, with problems: 1\n"
           "Problem: ROOT/b/song.mp3 (ROOT/stick/out/song.mp3 is another file, so the result was saved as "
           "ROOT/stick/out/song1.mp3)\n";
    // The same clash, but this disk stores the first result's name in lower case, so that result
    // appears as song.mp3.
    QTest::newRow("NTFS that ignores case: case variants from two folders into one")
        << FuseDisk::Kind::NtfsIgnoringCase << twoFolders << twoFoldersArguments
        << QStringList{"a/Song.mp3", "b/song.mp3", "stick/out/song.mp3 a/Song.mp3", "stick/out/song1.mp3 b/song.mp3"}
        << "Converted: 2 of 2, failed: 0, with problems: 1\n"
           "Problem: ROOT/b/song.mp3 (ROOT/stick/out/song.mp3 is another file, so the result was saved as "
           "ROOT/stick/out/song1.mp3)\n";
    // When case is kept, the two names are distinct files and neither result is renamed.
    QTest::newRow("NTFS that keeps case: case variants from two folders are two names")
        << FuseDisk::Kind::Ntfs << twoFolders << twoFoldersArguments
        << QStringList{"a/Song.mp3", "b/song.mp3", "stick/out/Song.mp3 a/Song.mp3", "stick/out/song.mp3 b/song.mp3"}
        << "Converted: 2 of 2, failed: 0, with problems: 0\n";
    // A stick file in the output folder is an input that its result would replace: that is
    // --in-place's work alone, on a stick as anywhere.
    QTest::newRow("exFAT: a stick file in the output folder, after another folder's case variant")
        << FuseDisk::Kind::ExFat << QStringList{"mp3 case8/song.mp3 2 440", "mp3 stick/out/SONG.mp3 3 880"}
        << QStringList{"--output", "stick/out", "--jobs", "1", "case8/song.mp3", "stick/out/SONG.mp3"} << QStringList{}
        << "refused: the output folder \"ROOT/stick/out/\" holds the input \"ROOT/stick/out/SONG.mp3\", which its result "
           "would replace";
    // SONG.mp3 here is not an input, so the result of a/song.mp3 replaces it under the input's
    // spelling, with no numbered name and no problem.
    QTest::newRow("exFAT: an older file's case variant in the chosen folder is replaced")
        << FuseDisk::Kind::ExFat << QStringList{"mp3 a/song.mp3 2 440", "mp3 stick/out/SONG.mp3 1 880"}
        << QStringList{"--output", "stick/out", "a/song.mp3"}
        << QStringList{"a/song.mp3", "stick/out/song.mp3 a/song.mp3"} << "Converted: 1 of 1, failed: 0, with problems: 0\n";
    // Music and music fold to one folder, and a.mp3 and A.mp3 to one name, so the second listing
    // is the same file: it is skipped and counted as not converted again, and the file is
    // converted once.
    QTest::newRow("exFAT: one file listed through two spellings of its folder, in place")
        << FuseDisk::Kind::ExFat << QStringList{"mp3 stick/Music/a.mp3 2 440"}
        << QStringList{"--in-place", "--no-trash", "stick/Music/a.mp3", "stick/music/A.mp3"}
        << QStringList{"stick/Music/a.mp3 stick/Music/a.mp3"}
        << "Converted: 1 of 2, failed: 0, with problems: 0, not converted again: 1\n"
           "Skipped: ROOT/stick/music/A.mp3 (the same file as ROOT/stick/Music/a.mp3, which is listed before it)\n";
    // Only the file name differs in case here, and the second listing is skipped the same way.
    QTest::newRow("exFAT: one file listed in two spellings, in place")
        << FuseDisk::Kind::ExFat << QStringList{"mp3 stick/d/Song.mp3 2 440"}
        << QStringList{"--in-place", "--no-trash", "stick/d/Song.mp3", "stick/d/SONG.MP3"}
        << QStringList{"stick/d/Song.mp3 stick/d/Song.mp3"}
        << "Converted: 1 of 2, failed: 0, with problems: 0, not converted again: 1\n"
           "Skipped: ROOT/stick/d/SONG.MP3 (the same file as ROOT/stick/d/Song.mp3, which is listed before it)\n";
}

void CaseFoldingTest::namesThatFoldAlikeAreOneName()
{
    QFETCH(FuseDisk::Kind, kind);
    QFETCH(QStringList, setup);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QFETCH(QString, summary);
    TestEnvironment environment;
    // The rows' paths are relative to this folder, and the disk is mounted at its stick subfolder,
    // so "stick/..." paths land on the disk.
    const QString root = environment.Path(QStringLiteral("files"));
    QDir().mkpath(root);
    FuseDisk stick(kind, root + QStringLiteral("/stick"));
    if (!stick.mounted())
        QSKIP(qPrintable(QStringLiteral("no stick to test on: ") + stick.Reason()));
    CheckResults(environment, root, setup, Settings, arguments, expected, summary);
}

void CaseFoldingTest::aResultNeverLandsOnAFileThatAppearedAtItsName_data()
{
    QTest::addColumn<std::optional<FuseDisk::Kind>>("kind");  // the disk of the output folder, else the test's own
    QTest::addColumn<QString>("intruder");  // the name another program saves in the output folder during sox's run
    QTest::newRow("exFAT, a case variant") << std::optional(FuseDisk::Kind::ExFat) << "SONG.mp3";
    QTest::newRow("NTFS ignoring case, a case variant") << std::optional(FuseDisk::Kind::NtfsIgnoringCase) << "SONG.mp3";
    QTest::newRow("NTFS, the same name") << std::optional(FuseDisk::Kind::Ntfs) << "song.mp3";
    // An empty optional mounts nothing, so out is a plain folder on the test's own disk, where
    // only the exact name clashes.
    QTest::newRow("the test's disk, the same name") << std::optional<FuseDisk::Kind>() << "song.mp3";
}

void CaseFoldingTest::aResultNeverLandsOnAFileThatAppearedAtItsName()
{
    QFETCH(std::optional<FuseDisk::Kind>, kind);
    QFETCH(QString, intruder);
    TestEnvironment environment;
    const QString out = environment.Path(QStringLiteral("out"));
    // The disk is held in an optional so the plain-folder row makes none; when a kind is given,
    // the disk is mounted at out before the folder is made.
    std::optional<FuseDisk> stick;
    if (kind) {
        stick.emplace(*kind, out);
        if (!stick->mounted())
            QSKIP(qPrintable(QStringLiteral("no stick to test on: ") + stick->Reason()));
    }
    // Makes out in the row where no disk is mounted there.
    QDir().mkpath(out);
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")});
    // Kept to show that the failed run leaves the input as it was.
    const QByteArray original = Contents(input);
    const QString tools = environment.Path(QStringLiteral("tools"));
    QDir().mkpath(tools);
    // The fenced stand-in may write nothing beside its result, so another program saves the
    // intruder once sox has written the result, and only then does the stand-in end.
    const QString written = environment.FencedToolFile(QStringLiteral("written"));
    const QString saved = environment.FencedToolFile(QStringLiteral("saved"));
    // The script runs the real sox, stops if that fails, marks written and then waits for saved,
    // so the intruder exists before sox ends and therefore before the program saves its result.
    WriteFakeSox(tools, QStringLiteral("\"$sox\" \"$@\" || exit\n: > '%1'\nwhile [ ! -e '%2' ]; do sleep 0.01; done")
                            .arg(written, saved));
    // Puts the tools folder first on PATH so the program finds the script as sox.
    const PathPrepend path(tools);
    QProcess otherProgram;
    // The other program waits for written, saves the intruder in out under the row's name, then
    // marks saved to release the script.
    otherProgram.start(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"),
                        QStringLiteral("while [ ! -e '%1' ]; do sleep 0.01; done\n"
                                       "printf 'saved by another program' > '%2/%3'\n: > '%4'")
                            .arg(written, out, intruder, saved)});

    const CliResult result = RunCli(Settings + QStringList{"--output", out, input}, environment.Root());
    // The failure ends with the system's text for EEXIST: a name taken in the meantime, even by a
    // case variant only, makes the conversion fail instead of being replaced.
    QCOMPARE(result.out, QStringLiteral("Converted: 0 of 1, failed: 1, with problems: 0\n"
                                        "Failed: %1 (the result could not be saved as %2/song.mp3: File exists)\n")
                             .arg(input, out));
    QCOMPARE(result.exitCode, 1);
    // Waiting here makes sure the other program's write is complete before the folder is read.
    QVERIFY(otherProgram.waitForFinished());
    // NTFS that ignores case keeps names in lower case.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).join(u' ').toLower(), intruder.toLower());
    // The intruder keeps its own contents, so the result was never written over it.
    QCOMPARE(Contents(out + u'/' + intruder), QByteArray("saved by another program"));
    QCOMPARE(Contents(input), original);
}

QTEST_GUILESS_MAIN(CaseFoldingTest)
#include "tst_case_folding.moc"

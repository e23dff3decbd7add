// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderTree.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "frontend/ApplicationErrorBox.h"
#include "platform/FolderWalk.h"
#include "platform/NativeNames.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The folder routines on real trees in a temporary folder.
class AddFolderTest : public QObject {
    Q_OBJECT

private slots:
    void walkGoesLevelByLevel();
    void walkWithoutRecursionTakesOneLevel();
    void listingMatchesThePattern_data();
    void listingMatchesThePattern();
    void typedPatternsMatchAsWildcardsOnly_data();
    void typedPatternsMatchAsWildcardsOnly();
    void walkSkipsTildeNamesAndHiddenFiles();
    void unsafeNames_data();
    void unsafeNames();
    void walkSkipsUnsafeFoldersAndEverythingBelow();
    void unreadableFolderIsDroppedSilently();
    void linkLoopEnds();
    void linksIntoTheKernelsFileSystemsAreNotWalked();
    void walkOfALargeTree();
};

namespace {
// The walk of `folder` as the scan does it: the folder, then every folder below it.
QStringList Walk(const QString& folder, ScriptedDialogs& dialogs)
{
    // The walk starts from a list holding only the folder with a trailing slash, so Relative turns
    // that first entry into an empty string, and AppendSubfolders then adds to the same list.
    QStringList folders{folder + u'/'};
    // True asks for every level below; walkWithoutRecursionTakesOneLevel passes false and gets the
    // first level only. Error boxes go to `dialogs` under this error location, so a test can check
    // that none was shown.
    AppendSubfolders(folders, true, ApplicationErrorBoxes(dialogs, ErrorLocation::GetSubDirectories2016));
    return folders;
}

// The paths relative to `root`, to keep the expectations short.
QStringList Relative(const QString& root, QStringList paths)
{
    // Each path loses root.size() + 1 characters, the root and the separator after it: with root
    // /t/music, /t/music/b/c/ becomes b/c/ and /t/music/ becomes empty. Every path must start with
    // the root and one separator, or the cut falls in the wrong place; `paths` is taken by value,
    // so the caller's list is left as it was.
    for (QString& path : paths)
        path.remove(0, root.size() + 1);
    return paths;
}
}  // namespace

void AddFolderTest::walkGoesLevelByLevel()
{
    TestEnvironment environment;
    const QString root = environment.Path(QStringLiteral("music"));
    MakeFile(root + QStringLiteral("/top.mp3"));
    MakeFile(root + QStringLiteral("/b/c/deep.mp3"));
    MakeFile(root + QStringLiteral("/b/mid.mp3"));
    MakeFile(root + QStringLiteral("/A2/other.mp3"));
    MakeFile(root + QStringLiteral("/A2/z/deepest/last.mp3"));
    MakeFile(root + QStringLiteral("/b/C0/sibling.mp3"));
    ScriptedDialogs dialogs;

    const QStringList folders = Walk(root, dialogs);

    // The expected order is breadth first: the root, then the first level, then the second in the
    // order of their parents (A2/z/ before b/c/), then the third. Within a folder the order is not
    // by code point, which would put C0 before c; here c comes first.
    QCOMPARE(Relative(root, folders), (QStringList{QString(), "A2/", "b/", "A2/z/", "b/c/", "b/C0/", "A2/z/deepest/"}));
    // The files come folder by folder in the walk's order, the root's own file first; A2/z/ holds
    // no file and adds nothing.
    QCOMPARE(Relative(root, FilesOfFolders(folders, QStringLiteral("*.mp3"))),
             (QStringList{"top.mp3", "A2/other.mp3", "b/mid.mp3", "b/c/deep.mp3", "b/C0/sibling.mp3",
                          "A2/z/deepest/last.mp3"}));
    // A clean walk shows no error box.
    QVERIFY(dialogs.shown.isEmpty());
}

void AddFolderTest::walkWithoutRecursionTakesOneLevel()
{
    TestEnvironment environment;
    const QString root = environment.Path(QStringLiteral("music"));
    MakeFile(root + QStringLiteral("/b/c/deep.mp3"));
    MakeFile(root + QStringLiteral("/a/x.mp3"));
    ScriptedDialogs dialogs;
    QStringList folders{root + u'/'};

    // With false only the direct subfolders are added, so b/c/ is left out although it exists.
    AppendSubfolders(folders, false, ApplicationErrorBoxes(dialogs, ErrorLocation::GetSubDirectories2016));

    QCOMPARE(Relative(root, folders), (QStringList{QString(), "a/", "b/"}));
}

void AddFolderTest::listingMatchesThePattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");
    // The extension matches whatever the letter case of the name; Loud, Song and song come out in
    // that order.
    QTest::newRow("mp3 in any case") << "*.mp3" << QStringList{"Loud.MP3", "Song.Mp3", "song.mp3"};
    QTest::newRow("upper-case pattern") << "*.MP3" << QStringList{"Loud.MP3", "Song.Mp3", "song.mp3"};
    // The star spans dots, so archive.tar.txt matches, while the file named just txt has no dot
    // before its letters and does not.
    QTest::newRow("txt only after a dot") << "*.txt" << QStringList{"archive.tar.txt", "notes.txt"};
    // The expected order puts archive before Loud and notes before readme, so case does not decide
    // it, with Song just before song.
    QTest::newRow("every name, with or without a dot")
        << "*.*" << QStringList{"archive.tar.txt", "Loud.MP3", "notes.txt", "readme", "Song.Mp3", "song.mp3",
                               "song.mp3x", "txt"};
    // The question mark takes exactly one character, so song.mp3x, with two after mp, is left out.
    QTest::newRow("question mark is one character") << "*.mp?" << QStringList{"Loud.MP3", "Song.Mp3", "song.mp3"};
    QTest::newRow("no match") << "*.wav" << QStringList{};
}

void AddFolderTest::listingMatchesThePattern()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);
    TestEnvironment environment;
    const QString folder = environment.Path(QStringLiteral("files"));
    for (const char* name : {"song.mp3", "Song.Mp3", "Loud.MP3", "song.mp3x", "notes.txt", "archive.tar.txt", "readme",
                             "txt"})
        MakeFile(folder + u'/' + QString::fromLatin1(name));
    // A folder whose name matches the pattern is no file: neither folder.mp3 nor the file inside
    // it appears in any row's list.
    MakeFile(folder + QStringLiteral("/folder.mp3/inside.mp3"));

    QCOMPARE(ListFilesInFolder(folder, pattern), names);
    // The folder given with a trailing slash must yield the same list as without one.
    QCOMPARE(ListFilesInFolder(folder + u'/', pattern), names);
}

void AddFolderTest::typedPatternsMatchAsWildcardsOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("listed");
    // Only * and ? are wildcards: square brackets in the pattern must match themselves in the
    // name.
    QTest::newRow("brackets are plain characters") << "a.m[p]3" << "*.m[p]3" << true;
    QTest::newRow("brackets match no class") << "a.mp3" << "*.m[p]3" << false;
    // Parentheses and a bar are matched as plain characters, so they offer no alternatives.
    QTest::newRow("alternatives are plain characters") << "a.mp3" << "*.(mp3|wav)" << false;
    // The C++ literal holds a backslash and a d, which must not act as a digit class, so a.5 is
    // not listed.
    QTest::newRow("a backslash is a plain character") << "a.5" << "*.\\d" << false;
    // Case is ignored beyond ASCII too: Ä in the name matches ä in the pattern.
    QTest::newRow("letter case beyond ASCII") << QStringLiteral("Lied.MÄRZ") << QStringLiteral("*.märz") << true;
    // A typed extension full of wildcards: every file that matches is listed, however
    // many ways there are to try.
    const QString longName = QStringLiteral(
        "abaaaabaaaaabaaababbaabaaaaabbaaabaabaaaaabaaaaabaabaaaaaaaaaaaaaaaaabaaaabaabaaaababaaaaaaabaaabaababbababb"
        "aaaabaaaaaaaaaaaaaaaaaabaaaaaaaaabaaaaaaaaaaaaaaaabaaaaaaaaabaaabaabaaabaaaaaaabaabaabaaaaababababaaaaaaabaaa"
        "abaaaaaaabaabaabaaaaaabaaaa");
    QTest::newRow("many wildcards") << longName << "*a*?*?bb*b?*a*a?b*a*aa*b*bb*aa?*??a*aaa*b*a?*" << true;
}

void AddFolderTest::typedPatternsMatchAsWildcardsOnly()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, listed);
    TestEnvironment environment;
    const QString folder = environment.Path(QStringLiteral("files"));
    MakeFile(folder + u'/' + name);

    // Each row makes one file in an empty folder, so the listing is that file's name or nothing.
    QCOMPARE(ListFilesInFolder(folder, pattern), listed ? QStringList{name} : QStringList{});
}

void AddFolderTest::walkSkipsTildeNamesAndHiddenFiles()
{
    TestEnvironment environment;
    const QString root = environment.Path(QStringLiteral("music"));
    // A leading tilde hides a file, a tilde elsewhere does not; a dot file is hidden, yet the dot
    // folder .config is walked and its file listed.
    for (const char* name : {"~tmp.mp3", "a~.mp3", ".hidden.mp3", "plain.mp3", ".config/inside.mp3"})
        MakeFile(root + u'/' + QString::fromLatin1(name));
    // A hidden link is hidden + archive + reparse point, not exactly hidden + archive: listed.
    MakeLink(root + QStringLiteral("/plain.mp3"), root + QStringLiteral("/.link.mp3"));
    // A link to a file that is gone is no file at all.
    MakeLink(root + QStringLiteral("/gone.mp3"), root + QStringLiteral("/dangling.mp3"));
    // Walked by a user who may read the tree but not write it, as on a read-only stick: a dot
    // file stays hidden all the same.
    QVERIFY(QFile::setPermissions(environment.Root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                          | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                          | QFile::ExeOther));
    // The root was just set to mode 0755, so others may read and enter it but not write;
    // .hidden.mp3 becomes read-only for owner and others, so its dot name must be what keeps it
    // out.
    QVERIFY(QFile::setPermissions(root + QStringLiteral("/.hidden.mp3"), QFile::ReadOwner | QFile::ReadOther));
    ScriptedDialogs dialogs;
    QStringList files;
    {
        // The braces bound the lifetime of `user`, so only the walk and the listing run while it
        // exists.
        const OrdinaryUser user;
        files = FilesOfFolders(Walk(root, dialogs), QStringLiteral("*.mp3"));
    }

    // The link is listed though its name starts with a dot, the dangling link is no file, and
    // ~tmp.mp3 and .hidden.mp3 are out; .link.mp3 comes first because a dot sorts before letters.
    QCOMPARE(Relative(root, files), (QStringList{".link.mp3", "a~.mp3", "plain.mp3", ".config/inside.mp3"}));
    QVERIFY(dialogs.shown.isEmpty());
}

void AddFolderTest::unsafeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unsafe");
    QTest::newRow("plain") << "Album 1" << false;
    QTest::newRow("quotes and dollar") << "It's \"live\" $HOME" << false;
    QTest::newRow("accented") << QStringLiteral("Café Müller") << false;
    QTest::newRow("beyond the basic plane") << QStringLiteral("Songs \U0001F3B5") << false;
    // The tilde, U+007E, is the last character before the delete control U+007F.
    QTest::newRow("last safe before controls") << QStringLiteral("tilde~") << false;
    // U+00A0 comes right after the C1 controls, U+0080 to U+009F, and counts as safe.
    QTest::newRow("first after the C1 controls") << QStringLiteral("nbsp\u00A0") << false;
    QTest::newRow("newline") << "two\nlines" << true;
    QTest::newRow("tab") << "a\tb" << true;
    // Delete, U+007F, is unsafe like the C0 controls tab and newline above.
    QTest::newRow("delete") << "a\x7f" << true;
    QTest::newRow("C1 control") << QStringLiteral("next\u0085line") << true;
    // The C1 range is checked inside at U+0085 and at its last member U+009F.
    QTest::newRow("last C1 control") << QStringLiteral("apc\u009F") << true;
    // A question mark is unsafe although it is printable.
    QTest::newRow("question mark") << "what?" << true;
    // 0xD83C is a high surrogate; followed by x instead of a low surrogate it stands alone and is
    // unsafe.
    QTest::newRow("lone surrogate") << QString(QChar(0xD83C)) + u'x' << true;
    // A raw 0xFF byte is invalid in UTF-8; whatever DecodeNativeName makes of it must not count as
    // unsafe, so such folders stay in the walk.
    QTest::newRow("a byte that is not UTF-8") << DecodeNativeName("d\xff") << false;
}

void AddFolderTest::unsafeNames()
{
    QFETCH(QString, name);
    QFETCH(bool, unsafe);
    // HasUnsafeChars is checked on the name alone, with no file system involved.
    QCOMPARE(HasUnsafeChars(name), unsafe);
}

void AddFolderTest::walkSkipsUnsafeFoldersAndEverythingBelow()
{
    TestEnvironment environment;
    const QString root = environment.Path(QStringLiteral("music"));
    // Both files under two\nlines must vanish with their folder, below/ included.
    MakeFile(root + QStringLiteral("/two\nlines/a.mp3"));
    MakeFile(root + QStringLiteral("/two\nlines/below/b.mp3"));
    MakeFile(root + QStringLiteral("/what?/c.mp3"));
    MakeFile(root + QStringLiteral("/Café \"Müller\"/d.mp3"));
    // Only folder names are checked: a file with a newline in a safe folder is still listed.
    MakeFile(root + QStringLiteral("/ok/new\nline.mp3"));
    // A name that is not valid UTF-8 is no unsafe name: the walk reaches it by its exact bytes
    // and lists its files, which a batch then reports instead of passing them by in silence.
    const QByteArray badFolder = QFile::encodeName(root) + "/bad\xff";
    const QByteArray badFile = badFolder + "/e.mp3";
    // mkdir and creat take the encoded bytes, so the 0xFF byte reaches the file system unchanged.
    QCOMPARE(mkdir(badFolder.constData(), 0755), 0);
    // creat returns -1 on failure and close(-1) fails too, so this one check covers both calls.
    QVERIFY(close(creat(badFile.constData(), 0644)) == 0);
    ScriptedDialogs dialogs;

    const QStringList folders = Walk(root, dialogs);
    const QStringList files = FilesOfFolders(folders, QStringLiteral("*.mp3"));
    // The bad folder is removed at once, before any QCOMPARE can end the test early.
    unlink(badFile.constData());
    rmdir(badFolder.constData());

    // The expected entry is the decoded native name with its slash, as the walk reports it.
    const QString bad = DecodeNativeName("bad\xff/");
    // Neither two\nlines nor what? appears, nor anything below them; the rest come as bad, Café,
    // ok.
    QCOMPARE(Relative(root, folders), (QStringList{QString(), bad, QStringLiteral("Café \"Müller\"/"), "ok/"}));
    QCOMPARE(Relative(root, files),
             (QStringList{bad + "e.mp3", QStringLiteral("Café \"Müller\"/d.mp3"), "ok/new\nline.mp3"}));
}

void AddFolderTest::unreadableFolderIsDroppedSilently()
{
    TestEnvironment environment;
    const QString root = environment.Path(QStringLiteral("music"));
    MakeFile(root + QStringLiteral("/a.mp3"));
    MakeFile(root + QStringLiteral("/locked/own.mp3"));
    MakeFile(root + QStringLiteral("/locked/below/deep.mp3"));
    MakeFile(root + QStringLiteral("/open/z.mp3"));
    MakeFile(root + QStringLiteral("/open/sub/y.mp3"));
    const QByteArray locked = QFile::encodeName(root + QStringLiteral("/locked"));
    // Mode 0 denies reading and searching the folder, so neither own.mp3 nor the folder below can
    // be reached.
    QCOMPARE(chmod(locked.constData(), 0), 0);
    ScriptedDialogs dialogs;
    QStringList files;
    {
        // The braces keep `enforced` alive for the walk and the listing only.
        const PermissionsEnforced enforced;
        files = FilesOfFolders(Walk(root, dialogs), QStringLiteral("*.mp3"));
    }
    // The folder's rights are given back so the tree can be entered and removed again.
    QCOMPARE(chmod(locked.constData(), 0755), 0);

    // The locked subtree is missing with no error box, while open/ and open/sub/ still come
    // through.
    QCOMPARE(Relative(root, files), (QStringList{"a.mp3", "open/z.mp3", "open/sub/y.mp3"}));
    QVERIFY(dialogs.shown.isEmpty());
}

void AddFolderTest::linkLoopEnds()
{
    TestEnvironment environment;
    const QString root = environment.Path(QStringLiteral("music"));
    MakeFile(root + QStringLiteral("/a.mp3"));
    MakeFile(root + QStringLiteral("/sub/b.mp3"));
    // sub/back to top leads to the root and sub/itself to sub, two loops the walk must leave.
    MakeLink(root, root + QStringLiteral("/sub/back to top"));
    MakeLink(root + QStringLiteral("/sub"), root + QStringLiteral("/sub/itself"));
    // zlink is made before its target exists; the next line creates elsewhere, so the link
    // resolves by walk time.
    MakeLink(root + QStringLiteral("/elsewhere"), root + QStringLiteral("/zlink"));
    MakeFile(root + QStringLiteral("/elsewhere/c.mp3"));
    ScriptedDialogs dialogs;

    // zlink leads to elsewhere, which is already reached under its own name since e sorts before
    // z, so it is not listed; back to top and itself also lead to folders met before.
    const QStringList folders = Walk(root, dialogs);

    // Each folder is walked once, under the first path that reaches it.
    QCOMPARE(Relative(root, folders), (QStringList{QString(), "elsewhere/", "sub/"}));
    // The files follow the folders, so each appears once: no b.mp3 again through sub/itself, no
    // c.mp3 through zlink.
    QCOMPARE(Relative(root, FilesOfFolders(folders, QStringLiteral("*.mp3"))),
             (QStringList{"a.mp3", "elsewhere/c.mp3", "sub/b.mp3"}));
}

// /proc and /sys hold no music, and through /proc/self/root every folder there is.
void AddFolderTest::linksIntoTheKernelsFileSystemsAreNotWalked()
{
    TestEnvironment environment;
    const QString root = environment.Path(QStringLiteral("music"));
    MakeFile(root + QStringLiteral("/a.mp3"));
    // process leads to /proc/self and kernel to /sys/kernel; neither is walked.
    MakeLink(QStringLiteral("/proc/self"), root + QStringLiteral("/process"));
    MakeLink(QStringLiteral("/sys/kernel"), root + QStringLiteral("/kernel"));
    ScriptedDialogs dialogs;

    const QStringList folders = Walk(root, dialogs);

    QCOMPARE(Relative(root, folders), QStringList{QString()});
    // Even with *.* the links to folders are not listed as files, only a.mp3.
    QCOMPARE(Relative(root, FilesOfFolders(folders, QStringLiteral("*.*"))), QStringList{"a.mp3"});
}

void AddFolderTest::walkOfALargeTree()
{
    // 10 folders, 9 below each, 10 below each of those: 1,000 folders of 10 files each.
    TestEnvironment environment;
    const QString root = environment.Path(QStringLiteral("library"));
    const auto fill = [](const QString& folder) {
        // mkpath makes every missing parent too.
        QDir().mkpath(folder);
        // Even tracks end in .mp3 and odd ones in .MP3, so a case-blind *.mp3 must count all ten.
        for (int i = 0; i < 10; ++i)
            MakeFile(folder + QStringLiteral("/Track %1.%2").arg(i).arg(i % 2 == 0 ? "mp3" : "MP3"));
    };
    for (int a = 0; a < 10; ++a) {
        const QString level1 = root + QStringLiteral("/Artist %1").arg(a);
        fill(level1);
        for (int b = 0; b < 9; ++b) {
            const QString level2 = level1 + QStringLiteral("/Album %1").arg(b);
            fill(level2);
            for (int c = 0; c < 10; ++c)
                fill(level2 + QStringLiteral("/Disc %1").arg(c));
        }
    }
    ScriptedDialogs dialogs;

    QElapsedTimer wall;
    wall.start();
    // std::clock counts this process's CPU time and the timer counts wall time; both cover only
    // the walk and the listing, not the building of the tree.
    const std::clock_t cpuStart = std::clock();
    const QStringList folders = Walk(root, dialogs);
    const QStringList files = FilesOfFolders(folders, QStringLiteral("*.mp3"));
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const qint64 wallMilliseconds = wall.elapsed();

    // 1,001 folders: the root entry plus 10 + 90 + 900 below it; those 1,000 folders of ten files
    // make 10,000 files.
    QCOMPARE(folders.size(), 1001);
    QCOMPARE(files.size(), 10000);
    // The times are printed, not checked, and the root entry is left out of the folder count.
    qInfo("walk of %lld folders, %lld files: %lld ms wall, %.0f ms CPU", static_cast<long long>(folders.size() - 1),
          static_cast<long long>(files.size()), static_cast<long long>(wallMilliseconds), cpuSeconds * 1000);
}

QTEST_GUILESS_MAIN(AddFolderTest)
#include "tst_add_folder.moc"

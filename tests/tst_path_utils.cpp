// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "platform/PathUtils.h"

#include <QDir>
#include <QTest>

// Checks the PathUtils text helpers against a table, and the file and folder tests against real
// entries made in a test environment.
class PathUtilsTest : public QObject {
    Q_OBJECT

private slots:
    void pathTexts_data();
    void pathTexts();
    void fileAndFolderTests();
    void desktopFolderPathEndsInASeparator();
};

void PathUtilsTest::pathTexts_data()
{
    // Each row names its helper as text; pathTexts looks the name up to find the function it
    // calls.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder of a path") << "FolderOfPath" << "/music/a.mp3" << "/music/";
    // A bare name has no folder, so the result is empty rather than a dot.
    QTest::newRow("folder of a bare name") << "FolderOfPath" << "a.mp3" << "";
    // The root is its own folder and keeps its slash.
    QTest::newRow("folder of the root") << "FolderOfPath" << "/" << "/";
    QTest::newRow("name of a path") << "FileNameOfPath" << "/music/a.mp3" << "a.mp3";
    QTest::newRow("name of a bare name") << "FileNameOfPath" << "a.mp3" << "a.mp3";
    // A path ending in a separator has an empty name.
    QTest::newRow("name of a folder path") << "FileNameOfPath" << "/music/" << "";
    QTest::newRow("strip the last extension") << "StripExtension" << "song.final.mp3" << "song.final";
    // A dot at the very start does not begin an extension, so ".mp3" stays whole.
    QTest::newRow("strip a leading dot only") << "StripExtension" << ".mp3" << ".mp3";
    QTest::newRow("strip without a dot") << "StripExtension" << "song" << "song";
    QTest::newRow("strip empty") << "StripExtension" << "" << "";
    QTest::newRow("collapse doubled separators") << "CollapseBackslashes" << "/music//a.mp3" << "/music/a.mp3";
    // At the start of a path a whole run becomes one separator, unlike the runs inside it in the
    // rows below.
    QTest::newRow("collapse a leading run") << "CollapseBackslashes" << "///server/share" << "/server/share";
    QTest::newRow("collapse a leading pair") << "CollapseBackslashes" << "//music/a.mp3" << "/music/a.mp3";
    // Inside a path one pass replaces each pair with one: three leave two (a pair plus one), and
    // four leave two (two pairs).
    QTest::newRow("collapse one pass: three become two") << "CollapseBackslashes" << "a///b" << "a//b";
    QTest::newRow("collapse one pass: four become two") << "CollapseBackslashes" << "a////b" << "a//b";
    QTest::newRow("collapse a clean path") << "CollapseBackslashes" << "/music/a.mp3" << "/music/a.mp3";
    QTest::newRow("collapse the root") << "CollapseBackslashes" << "/" << "/";
}

void PathUtilsTest::pathTexts()
{
    QFETCH(QString, operation);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // Every row must use one of these four keys, since value() finds nothing for any other name.
    const QHash<QString, QString (*)(const QString&)> operations{{"FolderOfPath", FolderOfPath},
                                                                 {"FileNameOfPath", FileNameOfPath},
                                                                 {"StripExtension", StripExtension},
                                                                 {"CollapseBackslashes", CollapseBackslashes}};
    QCOMPARE(operations.value(operation)(input), expected);
}

void PathUtilsTest::fileAndFolderTests()
{
    TestEnvironment environment;
    const QString file = environment.Path(QStringLiteral("music/a.mp3"));
    // The music folder exists only through this file, and it serves as the folder case below.
    WriteFile(file, "x");
    const QString folder = environment.Path(QStringLiteral("music"));
    const QString missing = environment.Path(QStringLiteral("music/missing.mp3"));
    QVERIFY(FileExists(file));
    // FileExists accepts both the file and the folder; IsExistingFile accepts only the file, and
    // IsFolder only the folder.
    QVERIFY(FileExists(folder));
    QVERIFY(!FileExists(missing));
    QVERIFY(IsExistingFile(file));
    QVERIFY(!IsExistingFile(folder));
    QVERIFY(!IsExistingFile(missing));
    // An empty path, and one holding a newline and a control byte, must both read as not an
    // existing file.
    QVERIFY(!IsExistingFile(QString()));
    QVERIFY(!IsExistingFile(QStringLiteral("/no\nsuch/\x01path")));
    QVERIFY(IsFolder(folder));
    QVERIFY(!IsFolder(file));
    QVERIFY(!IsFolder(missing));
}

// The result is the environment's Desktop with a trailing slash; once that folder is removed it
// falls back to the home folder, again with a slash.
void PathUtilsTest::desktopFolderPathEndsInASeparator()
{
    TestEnvironment environment;
    QCOMPARE(DesktopFolderPath(), environment.Desktop() + u'/');
    QDir(environment.Desktop()).removeRecursively();
    QCOMPARE(DesktopFolderPath(), environment.Home() + u'/');
}

QTEST_MAIN(PathUtilsTest)
#include "tst_path_utils.moc"

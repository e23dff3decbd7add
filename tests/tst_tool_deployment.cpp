// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTool.h"
#include "FolderTree.h"
#include "TestEnvironment.h"
#include "tools/ToolDeployment.h"
#include "platform/ApplicationError.h"
#include "platform/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// lstat reports a symbolic link itself rather than its target. Status is zero-filled first, so a
// path that cannot be examined gives 0.
mode_t Mode(const QString& path)
{
    struct stat status {};
    lstat(QFile::encodeName(path).constData(), &status);
    // The mask keeps the permission bits together with the setuid, setgid and sticky bits.
    return status.st_mode & 07777;
}
}  // namespace

class ToolDeploymentTest : public QObject {
    Q_OBJECT

private slots:
    void privateFolderIsTheUsersAlone();
    void privateFolderOfAnotherKindIsRefused_data();
    void privateFolderOfAnotherKindIsRefused();
    void eachBatchHasItsOwnSoxAndFfmpegStays();
    void entriesThatPointElsewhereAreReplaced();
    void missingToolsGiveTheInstallMessage_data();
    void missingToolsGiveTheInstallMessage();
};

void ToolDeploymentTest::privateFolderIsTheUsersAlone()
{
    TestEnvironment environment;
    // PrivateFolderIn gives the path the private folder must have inside the environment's
    // temporary folder.
    const QString folder = TestEnvironment::PrivateFolderIn(environment.Temp());
    QCOMPARE(PrivateTempFolder(), folder);
    QCOMPARE(Mode(folder), mode_t(0700));
    // After the mode is widened to 0755, asking for the folder again must set it back to 0700.
    chmod(QFile::encodeName(folder).constData(), 0755);
    QCOMPARE(PrivateTempFolder(), folder);
    QCOMPARE(Mode(folder), mode_t(0700));

    // With TEMP set to empty text, TemporaryFolder falls back to Qt's temporary path.
    qputenv("TEMP", "");
    QCOMPARE(TemporaryFolder(), QDir::tempPath());
}

void ToolDeploymentTest::privateFolderOfAnotherKindIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link") << "link";
    QTest::newRow("another user's folder") << "foreign";
    QTest::newRow("plain file") << "file";
}

void ToolDeploymentTest::privateFolderOfAnotherKindIsRefused()
{
    QFETCH(QString, kind);
    TestEnvironment environment;
    const QString folder = TestEnvironment::PrivateFolderIn(environment.Temp());
    const QString elsewhere = environment.Path(QStringLiteral("elsewhere"));
    // MakeForeignEntry puts a link, a folder owned by another user, or a plain file at the private
    // folder's path, involving elsewhere; it returns false when it cannot, which here means the
    // owner change was refused.
    if (!MakeForeignEntry(kind, folder, elsewhere))
        QSKIP("changing a folder's owner needs root");
    // Both asking for the folder and staging tools must fail with ApplicationError.
    QVERIFY_THROWS_EXCEPTION(ApplicationError, PrivateTempFolder());
    StagedTools tools;
    QVERIFY_THROWS_EXCEPTION(ApplicationError, tools.Stage());
    // Nothing may be written into elsewhere, so the foreign entry is neither followed nor used.
    QVERIFY(QDir(elsewhere).isEmpty());
}

void ToolDeploymentTest::eachBatchHasItsOwnSoxAndFfmpegStays()
{
    TestEnvironment environment;
    const QString folder = InstanceFolder();
    // The first batch is held by pointer so that it can end partway through the test.
    auto first = std::make_unique<StagedTools>();
    QCOMPARE(first->Stage(), QString());
    StagedTools second;
    QCOMPARE(second.Stage(), QString());
    // Each batch gets its own sox link, while every batch's ffmpeg is the same link at the top of
    // the instance folder.
    QVERIFY(first->Sox() != second.Sox());
    for (const StagedTools* tools : {first.get(), &second}) {
        QCOMPARE(QFileInfo(tools->Sox()).fileName(), QStringLiteral("sox"));
        QVERIFY(tools->Sox().startsWith(folder + u'/'));
        QCOMPARE(QFileInfo(tools->Sox()).symLinkTarget(), InstalledTool(QStringLiteral("sox")));
        QCOMPARE(tools->Ffmpeg(), folder + QStringLiteral("/ffmpeg"));
    }
    QCOMPARE(QFileInfo(second.Ffmpeg()).symLinkTarget(), InstalledTool(QStringLiteral("ffmpeg")));
    // The first batch ends: the second keeps its sox.
    const QString firstSox = first->Sox();
    // Ending the first batch removes its own sox only; the second batch's sox and the shared
    // ffmpeg stay.
    first.reset();
    QVERIFY(!QFileInfo::exists(firstSox));
    QVERIFY(QFileInfo(second.Sox()).isSymLink());
    QVERIFY(QFileInfo(second.Ffmpeg()).isSymLink());
}

void ToolDeploymentTest::entriesThatPointElsewhereAreReplaced()
{
    TestEnvironment environment;
    const QString folder = InstanceFolder();
    // Stale entries already occupy the tool paths: a plain file where a sox would go, and an
    // ffmpeg link to another program.
    MakeFile(folder + QStringLiteral("/batch-1/sox"));
    MakeLink(InstalledTool(QStringLiteral("true")), folder + QStringLiteral("/ffmpeg"));
    StagedTools tools;
    QCOMPARE(tools.Stage(), QString());
    QCOMPARE(QFileInfo(tools.Sox()).symLinkTarget(), InstalledTool(QStringLiteral("sox")));
    // Staging must replace both stale entries with links to the installed tools.
    QCOMPARE(QFileInfo(folder + QStringLiteral("/ffmpeg")).symLinkTarget(), InstalledTool(QStringLiteral("ffmpeg")));
}

void ToolDeploymentTest::missingToolsGiveTheInstallMessage_data()
{
    QTest::addColumn<bool>("withSox");
    QTest::addColumn<bool>("soxReadsMp3");
    QTest::addColumn<bool>("withFfmpeg");
    QTest::newRow("no sox") << false << false << true;
    QTest::newRow("sox without MP3") << true << false << true;
    QTest::newRow("no ffmpeg") << true << true << false;
}

void ToolDeploymentTest::missingToolsGiveTheInstallMessage()
{
    QFETCH(bool, withSox);
    QFETCH(bool, soxReadsMp3);
    QFETCH(bool, withFfmpeg);
    TestEnvironment environment;
    const QString bin = environment.Path(QStringLiteral("bin"));
    QDir().mkpath(bin);
    if (withSox && soxReadsMp3)
        MakeLink(InstalledTool(QStringLiteral("sox")), bin + QStringLiteral("/sox"));
    else if (withSox)
        WriteScript(bin + QStringLiteral("/sox"), QStringLiteral("echo 'AUDIO FILE FORMATS: aiff au wav'"));
    if (withFfmpeg)
        MakeLink(InstalledTool(QStringLiteral("ffmpeg")), bin + QStringLiteral("/ffmpeg"));
    QString message;
    {
        // PATH holds the test's bin folder only inside this block, and the staged tools are
        // destroyed before it is restored.
        const PathPrepend path(bin, PathPrepend::Alone);
        StagedTools tools;
        message = tools.Stage();
    }
    // Every missing piece gives the same install message.
    QCOMPARE(message, QStringLiteral("SoX with MP3 support and FFmpeg are needed to convert files. Please install the "
                                     "Debian packages sox, libsox-fmt-mp3 and ffmpeg, and try again."));
    // QDir::System also lists broken links, so an empty list proves that nothing at all was left
    // in the instance folder.
    QCOMPARE(QDir(InstanceFolder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList());
}

// No widgets are used, so the non-GUI test main is enough.
QTEST_GUILESS_MAIN(ToolDeploymentTest)
#include "tst_tool_deployment.moc"

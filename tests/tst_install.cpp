#include "CliProcess.h"
#include "TestEnvironment.h"
#include "app/WindowCommandLine.h"
#include "platform/ChildFence.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>

namespace {
const QString DesktopId = DesktopFileName;

QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")})
        environment.remove(name);
    return environment;
}

// Runs `program` to its end without a display; its exit code, and its output and errors together.
int Run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(WithoutDisplay());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(300000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
}  // namespace

class InstallTest : public QObject {
    Q_OBJECT

private slots:
    void installedTreeServesTheDesktop();
    void debianPackageDependsOnTheToolsAndRuns();
};

void InstallTest::installedTreeServesTheDesktop()
{
    TestEnvironment environment;
    const QString prefix = environment.Path(QStringLiteral("prefix"));
    QString output;
    QCOMPARE(Run(QStringLiteral(BREVANTO_CMAKE), {"--install", BREVANTO_BUILD_DIR, "--prefix", prefix}, &output), 0);
    const QDir root(prefix);

    const QString desktopFile = root.filePath(QStringLiteral("share/applications/") + DesktopId + QStringLiteral(".desktop"));
    QCOMPARE(Run(QStringLiteral("desktop-file-validate"), {desktopFile}, &output), 0);
    QCOMPARE(output, QString());
    const QString desktopEntry = QString::fromUtf8(Contents(desktopFile));
    QVERIFY(desktopEntry.contains(QStringLiteral("\nExec=brevanto %F\n")));
    QVERIFY(desktopEntry.contains(QStringLiteral("\nMimeType=audio/mpeg;\n")));
    QVERIFY(desktopEntry.contains(QStringLiteral("\nIcon=") + DesktopId + u'\n'));
    const QString metainfo = root.filePath(QStringLiteral("share/metainfo/") + DesktopId + QStringLiteral(".metainfo.xml"));
    QVERIFY2(Run(QStringLiteral("appstreamcli"), {"validate", "--no-net", metainfo}, &output) == 0, qPrintable(output));
    QVERIFY(Contents(metainfo).contains("/screenshots/window.png</image>"));

    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString icon = root.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + DesktopId + QStringLiteral(".png"));
        QCOMPARE(QImage(icon).size(), QSize(size, size));
    }
    QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/") + DesktopId + QStringLiteral(".svg"))));
    for (const QString& page : {QStringLiteral("brevanto"), QStringLiteral("brevanto-cli")}) {
        QCOMPARE(Run(QStringLiteral("gzip"), {"-dc", root.filePath(QStringLiteral("share/man/man1/") + page + QStringLiteral(".1.gz"))}, &output), 0);
        QVERIFY2(output.startsWith(QStringLiteral(".TH ") + page.toUpper().replace(u'-', QStringLiteral("\\-")) + u' '), qPrintable(output.left(80)));
        QVERIFY2(output.contains(QStringLiteral("Brevanto " BREVANTO_VERSION)), qPrintable(page));
    }

    // The window program is reached through bin/ and runs in the folder that holds its files.
    const QFileInfo window(root.filePath(QStringLiteral("bin/brevanto")));
    QCOMPARE(window.canonicalFilePath(), QFileInfo(root.filePath(QStringLiteral("lib/brevanto/brevanto"))).canonicalFilePath());
    for (const char* file : {"HAND-M.CUR", "drag.ico", "Samples/Drum Beat.mp3"})
        QVERIFY2(QFileInfo::exists(root.filePath(QStringLiteral("lib/brevanto/") + QLatin1String(file))), file);
    QCOMPARE(Run(window.filePath(), {"--version"}, &output), 0);
    QCOMPARE(output, QStringLiteral("brevanto " BREVANTO_VERSION "\n") + FileFenceLine() + u'\n');
    const QString cli = root.filePath(QStringLiteral("bin/brevanto-cli"));
    QCOMPARE(Run(cli, {"--version"}, &output), 0);
    QCOMPARE(output, QStringLiteral("brevanto-cli " BREVANTO_VERSION "\n") + FileFenceLine() + u'\n');
    const QString sample = root.filePath(QStringLiteral("lib/brevanto/Samples/Drum Beat.mp3"));
    const QString out = environment.Path(QStringLiteral("out/"));
    QCOMPARE(Run(cli, {"--bass", "6", "--quiet", "--output", out, sample}, &output), 0);
    QVERIFY(QFileInfo(out + QStringLiteral("Drum Beat.mp3")).size() > 0);
}

void InstallTest::debianPackageDependsOnTheToolsAndRuns()
{
    TestEnvironment environment;
    const QString packages = environment.Path(QStringLiteral("packages"));
    QString output;
    QVERIFY2(Run(QStringLiteral(BREVANTO_CPACK), {"-G", "DEB", "-B", packages, "--config", BREVANTO_BUILD_DIR "/CPackConfig.cmake"}, &output) == 0,
             qPrintable(output));
    const QStringList built = QDir(packages).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(built.size(), 1);
    const QString package = packages + u'/' + built.constFirst();

    QCOMPARE(Run(QStringLiteral("dpkg-deb"), {"-f", package, "Depends"}, &output), 0);
    const QStringList depends = output.trimmed().split(QStringLiteral(", "));
    for (const char* tool : {"sox", "libsox-fmt-mp3", "ffmpeg"})
        QVERIFY2(depends.contains(QLatin1String(tool)), qPrintable(output));
    // The libraries the programs link, as dpkg-shlibdeps found them.
    for (const char* library : {"libqt6core6 ", "libqt6widgets6 ", "libtag1v5 "})
        QVERIFY2(output.contains(QLatin1String(library)), qPrintable(output));

    const QString root = environment.Path(QStringLiteral("root"));
    QCOMPARE(Run(QStringLiteral("dpkg-deb"), {"-x", package, root}, &output), 0);
    QCOMPARE(Run(root + QStringLiteral("/usr/bin/brevanto-cli"), {"--version"}, &output), 0);
    QCOMPARE(output, QStringLiteral("brevanto-cli " BREVANTO_VERSION "\n") + FileFenceLine() + u'\n');
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/usr/share/applications/") + DesktopId + QStringLiteral(".desktop")));
    QCOMPARE(QFileInfo(root + QStringLiteral("/usr/bin/brevanto")).symLinkTarget(), root + QStringLiteral("/usr/lib/brevanto/brevanto"));
    // Debian wants a package's changelog beside it, its latest entry naming the package's version.
    QCOMPARE(Run(QStringLiteral("gzip"), {"-dc", root + QStringLiteral("/usr/share/doc/brevanto/changelog.gz")}, &output), 0);
    QCOMPARE(output.section(u'\n', 0, 0), QStringLiteral("brevanto (" BREVANTO_VERSION ") stable; urgency=medium"));
}

QTEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliProcess.h"
#include "TestEnvironment.h"
#include "app/WindowCommandLine.h"
#include "platform/CommandLineTexts.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {
// DesktopId takes its value from DesktopFileName in an included header. It builds the names of the
// .desktop, metainfo and icon files below, and it must also appear as the Icon= key.
const QString DesktopId = DesktopFileName;

// Copies the caller's environment and strips DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM. A
// program run under it finds no display and no platform override, so the `--version` runs below
// must work headless.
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
    // A program that fails to start, or runs past 300000 ms (five minutes), yields -1 without
    // reading its output. In that case `*output` keeps the text of the previous run.
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(300000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // A crash also yields -1. Otherwise the result is the program's own exit code, and the output
    // read above holds stdout and stderr merged in arrival order.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
}  // namespace

// Each slot installs or packages the finished build and checks the result from outside, through
// the real tools (cmake, cpack, dpkg-deb, lintian, git). QTest runs the slots in the order they
// are declared.
class InstallTest : public QObject {
    Q_OBJECT

private slots:
    void installedTreeServesTheDesktop();
    void debianPackageDependsOnTheToolsAndRuns();
    void packageIsTheSameForOneCommit();
    void packageIsTheSameUnderAnyUmask();
};

namespace {
// Builds the Debian package into `folder` with the build's own times, under the umask
// `umask`; its path, or empty.
QString BuildPackage(const QString& folder, QString* output, const QString& umask = QStringLiteral("022"))
{
    QProcess cpack;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // SOURCE_DATE_EPOCH is dropped so that the caller's environment cannot set the package times.
    // They come only from the build's own configuration.
    environment.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
    cpack.setProcessEnvironment(environment);
    cpack.setProcessChannelMode(QProcess::MergedChannels);
    // The umask and paths reach the script as $1..$4, with "sh" as $0, so blanks or quotes in them
    // are never parsed by the shell. The umask is set in that shell before `exec`, so cpack and
    // every process it starts inherit it.
    cpack.start(QStringLiteral("sh"), {"-c", "umask \"$1\" && exec \"$2\" -G DEB -B \"$3\" --config \"$4\"", "sh", umask,
                                       BREVANTO_CPACK, folder, BREVANTO_BUILD_DIR "/CPackConfig.cmake"});
    // There is no separate waitForStarted: a cpack that cannot start also makes waitForFinished
    // fail, and `*output` is then left untouched.
    if (!cpack.waitForFinished(300000))
        return {};
    *output = QString::fromLocal8Bit(cpack.readAll());
    // Exactly one .deb must be in `folder`. A folder holding a package from an earlier run, or
    // none at all, gives an empty path, so each call needs a fresh folder.
    const QStringList built = QDir(folder).entryList({QStringLiteral("*.deb")}, QDir::Files);
    if (cpack.exitStatus() != QProcess::NormalExit || cpack.exitCode() != 0 || built.size() != 1)
        return {};
    return folder + u'/' + built.constFirst();
}
}  // namespace

void InstallTest::installedTreeServesTheDesktop()
{
    TestEnvironment environment;
    const QString prefix = environment.Path(QStringLiteral("prefix"));
    QString output;
    // Installs the build tree into a private prefix; every path checked below is relative to it.
    QCOMPARE(Run(QStringLiteral(BREVANTO_CMAKE), {"--install", BREVANTO_BUILD_DIR, "--prefix", prefix}, &output), 0);
    const QDir root(prefix);

    const QString desktopFile = root.filePath(QStringLiteral("share/applications/") + DesktopId + QStringLiteral(".desktop"));
    QCOMPARE(Run(QStringLiteral("desktop-file-validate"), {desktopFile}, &output), 0);
    // Requiring empty output as well as exit code 0 turns any message the validator prints into a
    // failure.
    QCOMPARE(output, QString());
    const QString desktopEntry = QString::fromUtf8(Contents(desktopFile));
    // Each key is searched with a newline on both sides, so it must be a whole line. For example,
    // "Exec=brevanto %F --new" would not match.
    QVERIFY(desktopEntry.contains(QStringLiteral("\nExec=brevanto %F\n")));
    QVERIFY(desktopEntry.contains(QStringLiteral("\nMimeType=audio/mpeg;\n")));
    QVERIFY(desktopEntry.contains(QStringLiteral("\nIcon=") + DesktopId + u'\n'));
    const QString metainfo = root.filePath(QStringLiteral("share/metainfo/") + DesktopId + QStringLiteral(".metainfo.xml"));
    // `--no-net` keeps validation offline, so URLs in the metainfo are not fetched. The
    // validator's text is shown on failure.
    QVERIFY2(Run(QStringLiteral("appstreamcli"), {"validate", "--no-net", metainfo}, &output) == 0, qPrintable(output));
    QVERIFY(Contents(metainfo).contains("/screenshots/window.png</image>"));

    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString icon = root.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + DesktopId + QStringLiteral(".png"));
        // Each icon is decoded, not just checked for existence. A missing or unreadable file gives
        // a null image of size 0x0, which fails the comparison.
        QCOMPARE(QImage(icon).size(), QSize(size, size));
    }
    QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/") + DesktopId + QStringLiteral(".svg"))));
    for (const QString& page : {QStringLiteral("brevanto"), QStringLiteral("brevanto-cli")}) {
        QCOMPARE(Run(QStringLiteral("gzip"), {"-dc", root.filePath(QStringLiteral("share/man/man1/") + page + QStringLiteral(".1.gz"))}, &output), 0);
        // Roff escapes hyphens, so for "brevanto-cli" the page must open with ".TH BREVANTO\-CLI "
        // followed by a blank.
        QVERIFY2(output.startsWith(QStringLiteral(".TH ") + page.toUpper().replace(u'-', QStringLiteral("\\-")) + u' '), qPrintable(output.left(80)));
        QVERIFY2(output.contains(QStringLiteral("Brevanto " BREVANTO_VERSION)), qPrintable(page));
    }

    // The window program is reached through bin/ and runs in a folder of its own, where links
    // lead to the files it looks up there, kept with the data.
    const QFileInfo window(root.filePath(QStringLiteral("bin/brevanto")));
    // canonicalFilePath resolves every link on the way, so bin/brevanto may be a link or a chain
    // of links, as long as it ends at the libexec program.
    QCOMPARE(window.canonicalFilePath(), QFileInfo(root.filePath(QStringLiteral("libexec/brevanto/brevanto"))).canonicalFilePath());
    for (const char* file : {"HAND-M.CUR", "drag.ico", "brevanto.png", "Samples"}) {
        const QFileInfo link(root.filePath(QStringLiteral("libexec/brevanto/") + QLatin1String(file)));
        QVERIFY2(link.isSymLink(), file);
        QCOMPARE(link.canonicalFilePath(), QFileInfo(root.filePath(QStringLiteral("share/brevanto/") + QLatin1String(file))).canonicalFilePath());
    }
    QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("libexec/brevanto/Samples/Drum Beat.mp3"))));
    // The decoder the batch runs for each MP3 stays beside the window program.
    QVERIFY(QFileInfo(root.filePath(QStringLiteral("libexec/brevanto/brevanto-mp3-decode"))).isExecutable());
    // `-b` makes `file` print only the type, without the file name, so the text can be compared
    // from its start.
    QCOMPARE(Run(QStringLiteral("file"), {"-b", root.filePath(QStringLiteral("share/brevanto/HAND-M.CUR"))}, &output), 0);
    QVERIFY2(output.startsWith(QStringLiteral("MS Windows cursor resource")), qPrintable(output));
    QCOMPARE(Run(window.filePath(), {"--version"}, &output), 0);
    // The whole merged output must equal VersionText for that name, so any extra line on either
    // stream fails.
    QCOMPARE(output, VersionText(QStringLiteral("brevanto")));
    const QString cli = root.filePath(QStringLiteral("bin/brevanto-cli"));
    QCOMPARE(Run(cli, {"--version"}, &output), 0);
    QCOMPARE(output, VersionText(QStringLiteral("brevanto-cli")));
    for (const char* completion : {"bash-completion/completions/brevanto-cli", "zsh/vendor-completions/_brevanto-cli",
                                   "fish/vendor_completions.d/brevanto-cli.fish"})
        QVERIFY2(QFileInfo::exists(root.filePath(QStringLiteral("share/") + QLatin1String(completion))), completion);
    const QString sample = root.filePath(QStringLiteral("share/brevanto/Samples/Drum Beat.mp3"));
    const QString out = environment.Path(QStringLiteral("out/"));
    // The result keeps the sample's file name inside `out`; `out` ends in a slash, so the two join
    // directly.
    QCOMPARE(Run(cli, {"--bass", "6", "--quiet", "--output", out, sample}, &output), 0);
    QVERIFY(QFileInfo(out + QStringLiteral("Drum Beat.mp3")).size() > 0);
}

void InstallTest::debianPackageDependsOnTheToolsAndRuns()
{
    TestEnvironment environment;
    QString output;
    const QString package = BuildPackage(environment.Path(QStringLiteral("packages")), &output);
    QVERIFY2(!package.isEmpty(), qPrintable(output));

    QCOMPARE(Run(QStringLiteral("dpkg-deb"), {"-f", package, "Depends"}, &output), 0);
    // Depends entries are separated by ", ". The tools must be whole entries without a version, so
    // "ffmpeg (>= 4)" would not match. Each library name is followed by a blank because it is
    // expected with a version constraint, e.g. "libqt6core6 (>= 6.2)".
    const QStringList depends = output.trimmed().split(QStringLiteral(", "));
    for (const char* tool : {"sox", "libsox-fmt-mp3", "ffmpeg"})
        QVERIFY2(depends.contains(QLatin1String(tool)), qPrintable(output));
    // The libraries the programs link, as dpkg-shlibdeps found them.
    for (const char* library : {"libqt6core6 ", "libqt6widgets6 ", "libtag1v5 ", "libmpg123-0 "})
        QVERIFY2(output.contains(QLatin1String(library)), qPrintable(output));

    const QString root = environment.Path(QStringLiteral("root"));
    // `-x` unpacks the data without touching the package database, so the programs run from the
    // unpacked tree under `root`.
    QCOMPARE(Run(QStringLiteral("dpkg-deb"), {"-x", package, root}, &output), 0);
    QCOMPARE(Run(root + QStringLiteral("/usr/bin/brevanto-cli"), {"--version"}, &output), 0);
    QCOMPARE(output, VersionText(QStringLiteral("brevanto-cli")));
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/usr/share/applications/") + DesktopId + QStringLiteral(".desktop")));
    // symLinkTarget resolves a relative link against the link's own folder. The expected path lies
    // under `root`, so the link must be relative; an absolute /usr/... target would fail.
    QCOMPARE(QFileInfo(root + QStringLiteral("/usr/bin/brevanto")).symLinkTarget(), root + QStringLiteral("/usr/libexec/brevanto/brevanto"));
    // Debian wants a package's changelog beside it, its latest entry naming the package's version.
    QCOMPARE(Run(QStringLiteral("gzip"), {"-dc", root + QStringLiteral("/usr/share/doc/brevanto/changelog.gz")}, &output), 0);
    // The first line of the decompressed changelog is its latest entry.
    QCOMPARE(output.section(u'\n', 0, 0), QStringLiteral("brevanto (" BREVANTO_VERSION ") stable; urgency=medium"));
    // The licence, as Debian reads it.
    const QString copyright = QString::fromUtf8(Contents(root + QStringLiteral("/usr/share/doc/brevanto/copyright")));
    QVERIFY2(copyright.startsWith(QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")), qPrintable(copyright));
    QVERIFY2(copyright.contains(QStringLiteral("\nFiles: *\nCopyright: 2026 Quillane\nLicense: GPL-3.0-or-later\n")), qPrintable(copyright));
    QVERIFY(Contents(QStringLiteral(BREVANTO_SOURCE_DIR "/LICENSE")).contains("\nSPDX-License-Identifier: GPL-3.0-or-later\n"));
    // The project's LICENSE must contain the full text of the GPL-3 file of the system running the
    // test.
    QVERIFY(Contents(QStringLiteral(BREVANTO_SOURCE_DIR "/LICENSE")).contains(Contents(QStringLiteral("/usr/share/common-licenses/GPL-3"))));

    // Debian's own checks find nothing to warn of.
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        QSKIP("lintian is not installed");
    // `--tag-display-limit 0` shows every instance of a tag, and `--fail-on error,warning` makes
    // either kind change the exit code.
    QCOMPARE(Run(QStringLiteral("lintian"), {"--tag-display-limit", "0", "--fail-on", "error,warning", package}, &output), 0);
    // MultilineOption lets ^ match at each line start, so any error or warning line in the output
    // fails, whatever the exit code said.
    static const QRegularExpression tag(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption);
    QVERIFY2(!output.contains(tag), qPrintable(output));
}

void InstallTest::packageIsTheSameForOneCommit()
{
    TestEnvironment environment;
    QString output;
    const QString first = BuildPackage(environment.Path(QStringLiteral("first")), &output);
    QVERIFY2(!first.isEmpty(), qPrintable(output));
    // A second later, so that every time the build takes itself would differ.
    QTest::qWait(1100);
    // This build runs more than a second after the first one, yet the two hashes must match. Any
    // time taken from the clock would break the match.
    const QString second = BuildPackage(environment.Path(QStringLiteral("second")), &output);
    QVERIFY2(!second.isEmpty(), qPrintable(output));
    QCOMPARE(QCryptographicHash::hash(Contents(second), QCryptographicHash::Sha256).toHex(),
             QCryptographicHash::hash(Contents(first), QCryptographicHash::Sha256).toHex());

    // Its times are the commit's.
    QCOMPARE(Run(QStringLiteral("git"), {"-C", BREVANTO_SOURCE_DIR, "log", "-1", "--format=%ct"}, &output), 0);
    // `%ct` is the commit time in seconds since the epoch.
    const qint64 commitTime = output.trimmed().toLongLong();
    // Lists every entry of the package's data archive, with each time printed to the second.
    QCOMPARE(Run(QStringLiteral("sh"), {"-c", "dpkg-deb --fsys-tarfile \"$1\" | tar -tv --full-time", "sh", first}, &output), 0);
    static const QRegularExpression time(QStringLiteral(" (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) "));
    int entries = 0;
    for (const QRegularExpressionMatch& match : time.globalMatch(output)) {
        ++entries;
        // The string has no zone, so it is parsed as local time and converted back to seconds
        // before the comparison.
        QCOMPARE(QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss")).toSecsSinceEpoch(), commitTime);
    }
    // Requiring more than 20 matched times keeps a listing the pattern failed to parse from
    // passing with no comparisons.
    QVERIFY2(entries > 20, qPrintable(output));
}

void InstallTest::packageIsTheSameUnderAnyUmask()
{
    TestEnvironment environment;
    QString output;
    // Packs once with the usual umask 022 and once with 077, which would strip group and other
    // permissions from every file made.
    const QString open = BuildPackage(environment.Path(QStringLiteral("022")), &output, QStringLiteral("022"));
    QVERIFY2(!open.isEmpty(), qPrintable(output));
    const QString closed = BuildPackage(environment.Path(QStringLiteral("077")), &output, QStringLiteral("077"));
    QVERIFY2(!closed.isEmpty(), qPrintable(output));
    // Folders 0755, data 0644, programs 0755, whatever the umask of the one who packs.
    QCOMPARE(Run(QStringLiteral("dpkg-deb"), {"-c", closed}, &output), 0);
    int folders = 0;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        // The mode is the first blank-separated field of each `dpkg-deb -c` line.
        const QString mode = line.section(u' ', 0, 0);
        if (mode.startsWith(u'd'))
            ++folders;
        // Only these four modes are accepted; links always show lrwxrwxrwx.
        QVERIFY2(mode == QStringLiteral("drwxr-xr-x") || mode == QStringLiteral("-rw-r--r--") ||
                     mode == QStringLiteral("-rwxr-xr-x") || mode == QStringLiteral("lrwxrwxrwx"),
                 qPrintable(line));
    }
    // More than 20 folders shows the listing was parsed, not skipped.
    QVERIFY2(folders > 20, qPrintable(output));
    // Besides the modes, the two packages must be identical byte for byte.
    QCOMPARE(QCryptographicHash::hash(Contents(closed), QCryptographicHash::Sha256).toHex(),
             QCryptographicHash::hash(Contents(open), QCryptographicHash::Sha256).toHex());
}

// Runs the tests under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "CliProcess.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
// Tests that converting a file in place keeps what the file carries besides its bytes: owner,
// group, mode, ACL and extended attributes. These are compared as text that MetadataOf builds
// before and after the run. Two tests run the command-line program as the user nobody through
// setpriv, which needs root. One checks that a file whose owner or group the result could not keep
// is left untouched, with a reason. The other checks that an attribute nobody may not write is
// reported while the conversion still goes ahead.
const QString Done = QStringLiteral("Done.");

uid_t Nobody()
{
    // Assumes the system has an account named nobody; the nogroup group below is assumed in the
    // same way.
    return getpwnam("nobody")->pw_uid;
}

gid_t NoGroup()
{
    return getgrnam("nogroup")->gr_gid;
}

void SetAttribute(const QString& path, const char* name, const QByteArray& value)
{
    // Flags 0 let setxattr either create the attribute or replace an existing one.
    QCOMPARE(setxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0), 0);
}

void SetAcl(const QStringList& arguments)
{
    QString output;
    // The tool's output is shown when it fails, so the reason appears in the test log.
    QVERIFY2(RunTool(QStringLiteral("setfacl"), arguments, &output) == 0, qPrintable(output));
}

// What a file keeps besides its contents, as text that a comparison can show: owner, group and
// mode, its ACL as getfacl reads it, and every other extended attribute this process can read.
QString MetadataOf(const QString& path)
{
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat status {};
    // A missing file gives a marker text, so a comparison fails with a readable difference.
    if (stat(nativePath.constData(), &status) != 0)
        return QStringLiteral("<missing>");
    QString text = QStringLiteral("owner %1:%2, mode %3\n")
                       .arg(status.st_uid)
                       .arg(status.st_gid)
                       .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    QString acl;
    // --omit-header drops the line naming the file, and --numeric prints ids to match the numbers
    // above, so equal metadata gives equal text on any path.
    RunTool(QStringLiteral("getfacl"), {QStringLiteral("--omit-header"), QStringLiteral("--numeric"),
                                        QStringLiteral("--absolute-names"), path},
            &acl);
    text += acl;
    // One 64 KiB buffer holds all names. A failing listxattr returns -1, which max turns into an
    // empty list rather than a negative length.
    QByteArray names(65536, '\0');
    names.truncate(qsizetype(std::max<ssize_t>(listxattr(nativePath.constData(), names.data(), size_t(names.size())), 0)));
    QList<QByteArray> sorted = names.split('\0');
    // Sorting makes the text independent of the order in which the file system lists names.
    std::sort(sorted.begin(), sorted.end());
    for (const QByteArray& name : sorted) {
        // The empty name comes from the list's trailing zero byte. system. names are skipped; the
        // ACL among them is already shown by getfacl above.
        if (name.isEmpty() || name.startsWith("system."))
            continue;
        QByteArray value(65536, '\0');
        value.truncate(qsizetype(
            std::max<ssize_t>(getxattr(nativePath.constData(), name.constData(), value.data(), size_t(value.size())), 0)));
        // Values are written in hex so binary ones print and compare; a value "5" appears as 35.
        text += QString::fromUtf8(name) + u'=' + QString::fromLatin1(value.toHex()) + u'\n';
    }
    return text;
}

// A world for brevanto-cli run as the ordinary user "nobody": a home, settings and TEMP folder of
// its own and a music folder it may write, inside the test's folder.
struct OrdinaryUser {
    // Group and others may read and list the test's root so that nobody can reach its folders
    // inside. owned turns false if any chown fails, and the tests check it before going on.
    explicit OrdinaryUser(const TestEnvironment& environment)
        : music(environment.Path(QStringLiteral("nobody/music/")))
    {
        QFile::setPermissions(environment.Root(), QFile::permissions(environment.Root()) | QFile::ReadOther
                                                      | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        const QString base = environment.Path(QStringLiteral("nobody/"));
        // The empty name is the nobody folder itself, so it is made and handed to nobody before
        // its subfolders.
        for (const QString& folder : {QString(), QStringLiteral("home"), QStringLiteral("config"), QStringLiteral("temp"),
                                      QStringLiteral("music")}) {
            QDir().mkpath(base + folder);
            owned &= chown(QFile::encodeName(base + folder).constData(), Nobody(), NoGroup()) == 0;
        }
        environment_.insert(QStringLiteral("HOME"), base + QStringLiteral("home"));
        environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), base + QStringLiteral("config"));
        environment_.insert(QStringLiteral("TEMP"), base + QStringLiteral("temp"));
        // The child gets only these four variables; PATH is passed on so that the program and the
        // tools it calls can be found.
        environment_.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    }

    // Runs brevanto-cli as "nobody" to its end: its exit status and everything it wrote.
    CliResult Run(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment_);
        process.setWorkingDirectory(music);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // setpriv sets the real and effective user and group to nobody and clears the
        // supplementary groups, so the program keeps no root rights and no other group membership.
        process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                                             QStringLiteral("--clear-groups"), CliProgram()}
                                                     + arguments);
        process.waitForFinished(-1);
        CliResult result;
        // A crash or signal gives -1 so that it cannot be mistaken for an exit status.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAll());
        return result;
    }

    QString music;
    bool owned = true;

private:
    QProcessEnvironment environment_;
};

// The names in `folder`, working files included.
QStringList NamesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}
}  // namespace

class BatchMetadataTest : public QObject {
    Q_OBJECT

private slots:
    void aReplacedInputKeepsItsMetadata_data();
    void aReplacedInputKeepsItsMetadata();
    void anotherUsersFileIsLeftAsItIs_data();
    void anotherUsersFileIsLeftAsItIs();
    void anAttributeThatCannotBeCopiedIsAProblem();
};

void BatchMetadataTest::aReplacedInputKeepsItsMetadata_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the user's attributes, and as root security and trusted ones") << "attributes";
    QTest::newRow("an ACL entry for another account, and as root another owner") << "acl";
    QTest::newRow("no ACL in a folder whose default ACL new files take") << "folder acl";
}

void BatchMetadataTest::aReplacedInputKeepsItsMetadata()
{
    QFETCH(QString, kind);
    TestEnvironment environment;
    const QString folder = environment.Path(QStringLiteral("music/"));
    const QString input = folder + QStringLiteral("song.mp3");
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")});
    if (kind == QStringLiteral("attributes")) {
        SetAttribute(input, "user.xdg.origin.url", "https://example.org/song.mp3");
        SetAttribute(input, "user.rating", QByteArray("\x00\x05\xff", 3));
        // Only root may set security and trusted attributes, so only a root run checks that they
        // are kept.
        if (getuid() == 0) {
            SetAttribute(input, "security.brevanto-label", "music_t");
            SetAttribute(input, "trusted.checked", "yes");
        }
    } else if (kind == QStringLiteral("acl")) {
        QVERIFY(QFile::setPermissions(input, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        // The mask widens to rw-: the mode's group bits then show the mask, not the group's r--.
        SetAcl({QStringLiteral("-m"), QStringLiteral("u:nobody:rw"), input});
        // Only root can hand the file to nobody, so only a root run checks that the owner is kept.
        if (getuid() == 0)
            QCOMPARE(chown(QFile::encodeName(input).constData(), Nobody(), NoGroup()), 0);
    } else {
        // -d -m gives the folder a default ACL that new files there inherit; -b strips the input's
        // own ACL, so a result that took the folder's default would differ.
        SetAcl({QStringLiteral("-d"), QStringLiteral("-m"), QStringLiteral("u:nobody:rwx"), folder});
        SetAcl({QStringLiteral("-b"), input});
        QVERIFY(QFile::setPermissions(input, QFile::ReadOwner | QFile::WriteOwner));
    }
    const QString metadata = MetadataOf(input);
    const QByteArray original = Contents(input);

    ListedControls controls;
    controls.bass = 6;
    controls.saveToFolder = false;
    controls.files = {input};
    // Only "Done.", then the bytes must change while the metadata text stays the same.
    QCOMPARE(RunBatch(controls), QStringList{Done});

    QVERIFY(Contents(input) != original);
    QCOMPARE(MetadataOf(input), metadata);
    // Only the song may remain; the conversion leaves no second file beside it.
    QCOMPARE(NamesIn(folder), QStringList{QStringLiteral("song.mp3")});
}

void BatchMetadataTest::anotherUsersFileIsLeftAsItIs_data()
{
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another user's file") << true
                                         << "it belongs to another user, whose ownership the result could not keep; "
                                            "it was left as it is";
    QTest::newRow("the user's file in a group the user is not in")
        << false << "it belongs to a group that the result could not keep; it was left as it is";
}

void BatchMetadataTest::anotherUsersFileIsLeftAsItIs()
{
    QFETCH(bool, otherOwner);
    QFETCH(QString, reason);
    if (getuid() != 0)
        QSKIP("running the program as another user needs root");
    TestEnvironment environment;
    const OrdinaryUser user(environment);
    QVERIFY(user.owned);
    const QString input = user.music + QStringLiteral("song.mp3");
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")});
    // Readable by everyone, writable by its owner and group: "nobody" may read it, and replace it
    // only through its folder.
    QVERIFY(QFile::setPermissions(input, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                             | QFile::ReadOther));
    // Group root in both rows. In the first, root owns the file, so nobody is not its owner. In
    // the second, nobody owns it but is not in group root, its groups having been cleared.
    QCOMPARE(chown(QFile::encodeName(input).constData(), otherOwner ? 0 : Nobody(), 0), 0);
    const QString metadata = MetadataOf(input);
    const QByteArray original = Contents(input);

    const CliResult result = user.Run({QStringLiteral("--bass"), QStringLiteral("6"), QStringLiteral("--in-place"), input});

    // Status 1 comes with the file left unconverted.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.out.contains(input + QStringLiteral(" (") + reason + u')'), qPrintable(result.out));
    QCOMPARE(Contents(input), original);
    QCOMPARE(MetadataOf(input), metadata);
    QCOMPARE(NamesIn(user.music), QStringList{QStringLiteral("song.mp3")});
}

void BatchMetadataTest::anAttributeThatCannotBeCopiedIsAProblem()
{
    if (getuid() != 0)
        QSKIP("running the program as another user needs root");
    TestEnvironment environment;
    const OrdinaryUser user(environment);
    QVERIFY(user.owned);
    const QString input = user.music + QStringLiteral("song.mp3");
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")});
    QCOMPARE(chown(QFile::encodeName(input).constData(), Nobody(), NoGroup()), 0);
    // Read-only: its user's attributes go onto the result while that may still be written.
    QVERIFY(QFile::setPermissions(input, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Only a privileged process may write a security attribute that no security module handles;
    // anyone may read it.
    SetAttribute(input, "security.brevanto-label", "music_t");
    SetAttribute(input, "user.rating", "5");
    const QByteArray original = Contents(input);

    const CliResult result = user.Run({QStringLiteral("--bass"), QStringLiteral("6"), QStringLiteral("--in-place"), input});

    // Status 0 even though a problem is told: the file was converted, and only the attribute was
    // lost.
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains(input
                                 + QStringLiteral(" (its extended attribute security.brevanto-label could not be copied "
                                                  "to the result: Operation not permitted)")),
             qPrintable(result.out));
    QVERIFY(Contents(input) != original);
    // Mode 0444 from the read-only permissions, an ACL of the three base entries only, the blank
    // line getfacl ends with, no security label, and user.rating's value 5 as hex 35.
    QCOMPARE(MetadataOf(input), QStringLiteral("owner %1:%2, mode 0444\nuser::r--\ngroup::r--\nother::r--\n\n"
                                               "user.rating=35\n")
                                    .arg(Nobody())
                                    .arg(NoGroup()));
}

QTEST_GUILESS_MAIN(BatchMetadataTest)
#include "tst_batch_metadata.moc"

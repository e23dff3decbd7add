// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliProcess.h"
#include "FakeTool.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {
// ssh for hosts that are folders here: each host has its own home and TEMP, and the command
// runs in that home with the login shell sshd would give it (parallel's remote side needs SHELL,
// which a CI runner may not have). Every connection is logged by host.
const QString FakeSsh = QStringLiteral(R"sh(while [ $# -gt 0 ]; do
  case "$1" in
    -l|-p|-o|-i|-F) shift 2 ;;
    -*) shift ;;
    *) break ;;
  esac
done
host="$1"; shift
[ "$1" = -- ] && shift
here="$(cd "$(dirname "$0")" && pwd)"
echo "$host" >> "$here/hosts.log"
HOME="$here/hosts/$host"
TEMP="$HOME/tmp"
SHELL=/bin/sh
mkdir -p "$TEMP"
export HOME TEMP SHELL
cd "$HOME" && exec sh -c "$*")sh");

// moreutils has a program of the same name that takes other options.
bool HasGnuParallel()
{
    // A zero exit code alone is not enough here; the printed version text must also begin with
    // "GNU parallel" before the tests run.
    QString version;
    return RunTool(QStringLiteral("parallel"), {QStringLiteral("--version")}, &version) == 0
           && version.startsWith(QStringLiteral("GNU parallel"));
}
}  // namespace

// Runs GNU parallel through a fake ssh that maps each host to a folder, spreads six conversions
// over two hosts, and checks that the results equal, byte for byte, what one local run of the CLI
// makes.
class ParallelTest : public QObject {
    Q_OBJECT

private slots:
    void twoHostsConvertAsOneMachine_data();
    void twoHostsConvertAsOneMachine();
};

void ParallelTest::twoHostsConvertAsOneMachine_data()
{
    // In the false row each job gets an absolute input path and writes straight into the shared
    // out folder; in the true row rsync copies each input into the host's home and out/<name> is
    // brought back.
    QTest::addColumn<bool>("sendFiles");
    QTest::newRow("files on shared storage") << false;
    QTest::newRow("files sent to the hosts and returned") << true;
}

void ParallelTest::twoHostsConvertAsOneMachine()
{
    QFETCH(bool, sendFiles);
    if (!HasGnuParallel())
        QSKIP("GNU parallel is not installed");
    // rsync is only needed when files are sent, so the shared-storage row still runs without it.
    if (sendFiles && QStandardPaths::findExecutable(QStringLiteral("rsync")).isEmpty())
        QSKIP("rsync is not installed");
    TestEnvironment environment;
    QStringList inputs;
    // Six one-second tones from 100 Hz (i = 1) to 600 Hz (i = 6), so every result differs and an
    // output matched with the wrong input would fail the byte comparison.
    for (int i = 1; i <= 6; ++i) {
        const QString input = QStringLiteral("in/song %1.mp3").arg(i);
        MakeMp3(environment.Path(input), {QStringLiteral("1"), QStringLiteral("sine"), QString::number(100 * i)});
        inputs.append(input);
    }
    // One string serves both the parallel job and the local reference run; it is split into
    // separate arguments where each word must be its own argument, and kept whole in the sending
    // row, where the remote shell splits it.
    const QString choices = QStringLiteral("--bass 6 --treble -3 --quiet");
    QStringList job;
    QStringList jobInputs;
    if (sendFiles) {
        // Each host gets its files in its own home, converts them there, and sends the results back.
        job = QStringList{"--rsync-opts", "-rlDzR --old-args", "--transferfile", "{}", "--return", "out/{/}", "--cleanup",
                          "mkdir -p out && " + CliProgram() + u' ' + choices + " --output out {}"};
        // Relative names, so rsync -R recreates "in/song N.mp3" under the host's home, and
        // --return fetches out/{/}, the base name, back into out here.
        jobInputs = inputs;
    } else {
        // Absolute paths are needed because the fake ssh changes into the host's home before
        // running the command, where relative paths would not resolve.
        job = QStringList{CliProgram()} + choices.split(u' ') + QStringList{"--output", environment.Path(QStringLiteral("out")), "{}"};
        for (const QString& input : inputs)
            jobInputs.append(environment.Path(input));
    }
    // The script logs to hosts.log beside itself, at the environment root, and keeps each host's
    // home under hosts/ there.
    const QString ssh = environment.Path(QStringLiteral("fakessh"));
    WriteScript(ssh, FakeSsh);
    // In the shared row the jobs write into this folder directly, so it must exist before they
    // start.
    QDir().mkpath(environment.Path(QStringLiteral("out")));
    QDir().mkpath(environment.Path(QStringLiteral("local")));

    QProcess parallel;
    // Relative inputs and the returned out/ files resolve against the root.
    parallel.setWorkingDirectory(environment.Root());
    // Merged so the failure message shows parallel's output and the jobs' output together.
    parallel.setProcessChannelMode(QProcess::MergedChannels);
    // "1/hostA,1/hostB" gives each host a single job slot, so the six inputs are spread over both;
    // --will-cite keeps the citation notice out of the output.
    parallel.start(QStringLiteral("parallel"), QStringList{"--will-cite", "--ssh", ssh, "-S", "1/hostA,1/hostB"}
                                                   + job + QStringList{":::"} + jobInputs);
    // Two minutes for all six conversions and transfers.
    QVERIFY(parallel.waitForFinished(120000));
    const QByteArray output = parallel.readAll();
    QVERIFY2(parallel.exitStatus() == QProcess::NormalExit && parallel.exitCode() == 0, output.constData());
    // One host per line; the trailing newline leaves an empty last entry, which contains() simply
    // passes over.
    const QStringList hosts = QString::fromUtf8(Contents(environment.Path(QStringLiteral("hosts.log")))).split(u'\n');
    QVERIFY(hosts.contains(QStringLiteral("hostA")));
    QVERIFY(hosts.contains(QStringLiteral("hostB")));

    // The reference: the same choices on the same relative inputs, run once locally into the local
    // folder.
    const CliResult local =
        RunCli(choices.split(u' ') + QStringList{"--output", "local"} + inputs, environment.Root());
    QCOMPARE(local.exitCode, 0);
    const QStringList names = QDir(environment.Path(QStringLiteral("local"))).entryList(QDir::Files);
    // One result per input; out must then list exactly the same names, and each pair must match
    // byte for byte.
    QCOMPARE(names.size(), inputs.size());
    QCOMPARE(QDir(environment.Path(QStringLiteral("out"))).entryList(QDir::Files), names);
    for (const QString& name : names)
        QVERIFY2(Contents(environment.Path(QStringLiteral("out/") + name)) == Contents(environment.Path(QStringLiteral("local/") + name)),
                 qPrintable(name));
}

QTEST_GUILESS_MAIN(ParallelTest)
#include "tst_parallel.moc"

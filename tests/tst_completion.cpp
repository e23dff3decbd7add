// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliProcess.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {
// BREVANTO_SOURCE_DIR is a compile-time string joined to the literal, pointing at the completion
// scripts in the source tree.
const QString CompletionFolder = QStringLiteral(BREVANTO_SOURCE_DIR "/resources/completion/");

// Every option that brevanto-cli --help lists, short and long ("-j", "--jobs").
QSet<QString> OptionsInHelp()
{
    const CliResult help = RunCli({QStringLiteral("--help")}, QStringLiteral("."));
    // Matches help lines that begin with two spaces and a dash and captures up to the first double
    // space or the line end. For "  -j, --jobs <n>  Run..." it captures "-j, --jobs <n>", and the
    // option pattern then yields "-j" and "--jobs" but not "<n>".
    static const QRegularExpression optionLine(QStringLiteral("^  (-\\S.*?)(?:  |$)"), QRegularExpression::MultilineOption);
    // Digits are allowed after the dash so short options such as "-0" are found.
    static const QRegularExpression option(QStringLiteral("--?[a-z0-9][a-z0-9-]*"));
    QSet<QString> options;
    for (const QRegularExpressionMatch& line : optionLine.globalMatch(help.out))
        for (const QRegularExpressionMatch& name : option.globalMatch(line.captured(1)))
            options.insert(name.captured());
    return options;
}

// Runs `shell` with `arguments`; its exit code, and its output and errors together.
int RunShell(const QString& shell, const QStringList& arguments, QString* output)
{
    QProcess process;
    // Output and errors are merged, so checks for empty output also catch shell warnings.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(shell, arguments);
    // A run longer than 60 s, or one that crashes, yields -1, which no expected exit code matches.
    if (!process.waitForFinished(60000))
        return -1;
    *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QSet<QString> Lines(const QString& text)
{
    // As a set, order and repeats are ignored and empty lines are dropped.
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    return {lines.cbegin(), lines.cend()};
}
}  // namespace

class CompletionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bashOffersEveryOption();
    void zshLoadsAndNamesEveryOption();
    void fishOffersEveryOption();

private:
    QSet<QString> options_;
};

void CompletionTest::initTestCase()
{
    options_ = OptionsInHelp();
    // Guards the help parsing itself: the known options must be found and "--help-all" must not be
    // picked up, before the shells are compared with this set.
    for (const char* option : {"--bass", "--keep-folders", "--skip-existing", "--json", "-j", "--jobs", "-0", "--help", "--version"})
        QVERIFY2(options_.contains(QLatin1String(option)), option);
    QVERIFY(!options_.contains(QStringLiteral("--help-all")));
}

void CompletionTest::bashOffersEveryOption()
{
    const QString file = CompletionFolder + QStringLiteral("brevanto-cli.bash");
    QString output;
    // bash -n only parses the script, catching syntax errors without running it.
    QCOMPARE(RunShell(QStringLiteral("bash"), {QStringLiteral("-n"), file}, &output), 0);
    QCOMPARE(output, QString());
    // The completion function answers as bash would ask it after "brevanto-cli -".
    const QString complete = QStringLiteral("source '%1'; complete -p brevanto-cli; COMP_WORDS=(brevanto-cli %2); COMP_CWORD=%3; "
                                            "_brevanto_cli; printf '%s\\n' \"${COMPREPLY[@]}\"");
    QCOMPARE(RunShell(QStringLiteral("bash"), {QStringLiteral("-c"), complete.arg(file, QStringLiteral("-"), QStringLiteral("1"))}, &output), 0);
    QVERIFY2(output.startsWith(QStringLiteral("complete -F _brevanto_cli brevanto-cli\n")), qPrintable(output));
    // section(1) drops the registration line, leaving only the offered words.
    QCOMPARE(Lines(output.section(u'\n', 1)), options_);
    // With "--bitrate 3" and index 2 the value "3" is completed, which only "320" and "32" match.
    QCOMPARE(RunShell(QStringLiteral("bash"), {QStringLiteral("-c"), complete.arg(file, QStringLiteral("--bitrate 3"), QStringLiteral("2"))}, &output), 0);
    QCOMPARE(Lines(output.section(u'\n', 1)), (QSet<QString>{"320", "32"}));
}

void CompletionTest::zshLoadsAndNamesEveryOption()
{
    const QString file = CompletionFolder + QStringLiteral("_brevanto-cli");
    QString output;
    QCOMPARE(RunShell(QStringLiteral("zsh"), {QStringLiteral("-n"), file}, &output), 0);
    QCOMPARE(output, QString());
    const QByteArray text = Contents(file);
    // zsh needs the #compdef line first to tie the file to the command.
    QVERIFY(text.startsWith("#compdef brevanto-cli\n"));
    // Every option stands in an _arguments spec: "--name[", or "-x," / "--name}" in a brace pair.
    for (const QString& option : options_) {
        const QByteArray name = option.toUtf8();
        QVERIFY2(text.contains(name + '[') || text.contains('{' + name + ',') || text.contains(',' + name + '}'), name);
    }
}

void CompletionTest::fishOffersEveryOption()
{
    const QString file = CompletionFolder + QStringLiteral("brevanto-cli.fish");
    QString output;
    // --no-config keeps the user's own fish settings out of the result.
    QCOMPARE(RunShell(QStringLiteral("fish"), {QStringLiteral("--no-config"), QStringLiteral("-n"), file}, &output), 0);
    QCOMPARE(output, QString());
    const QString complete = QStringLiteral("source '%1'; complete -C'brevanto-cli %2'");
    QCOMPARE(RunShell(QStringLiteral("fish"), {QStringLiteral("--no-config"), QStringLiteral("-c"), complete.arg(file, QStringLiteral("-"))}, &output), 0);
    QSet<QString> offered;
    // Fish prints each candidate, then a tab and its description; only the part before the tab is
    // kept.
    for (const QString& line : Lines(output))
        offered.insert(line.section(u'\t', 0, 0));
    QCOMPARE(offered, options_);
    QCOMPARE(RunShell(QStringLiteral("fish"), {QStringLiteral("--no-config"), QStringLiteral("-c"), complete.arg(file, QStringLiteral("--bitrate 3"))}, &output), 0);
    // Strips the tab and description from every line before comparing the values.
    QCOMPARE(Lines(output.replace(QRegularExpression(QStringLiteral("\t[^\n]*")), QString())), (QSet<QString>{"320", "32"}));
}

QTEST_GUILESS_MAIN(CompletionTest)
#include "tst_completion.moc"

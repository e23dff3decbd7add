// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {
// This is compared byte for byte, after the file's comment marker and before a newline.
const QByteArray Identifier = "SPDX-License-Identifier: GPL-3.0-or-later";
}  // namespace

class SourceLicenceTest : public QObject {
    Q_OBJECT

private slots:
    void everySourceFileNamesTheLicence();
};

// The licence line opens every file, after the interpreter line of a script.
void SourceLicenceTest::everySourceFileNamesTheLicence()
{
    QProcess git;
    // -z separates the listed names with NUL bytes, so names with spaces or newlines split
    // correctly.
    git.start(QStringLiteral("git"), {"-C", BREVANTO_SOURCE_DIR, "ls-files", "-z", "CMakeLists.txt", "src", "tests", "scripts",
                                      "cmake", "resources/CMakeLists.txt", "resources/completion"});
    // Without git, or outside a checkout, the test is skipped rather than failed.
    if (!git.waitForFinished(60000) || git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0)
        QSKIP("the sources are not a git checkout");
    const QList<QByteArray> files = git.readAllStandardOutput().split('\0');
    // This guards against an empty or cut-short listing passing trivially.
    QVERIFY(files.size() > 100);
    for (const QByteArray& file : files) {
        // git ends the output with a NUL, so the split leaves an empty last entry.
        if (file.isEmpty())
            continue;
        QFile source(QStringLiteral(BREVANTO_SOURCE_DIR "/") + QString::fromUtf8(file));
        QVERIFY2(source.open(QIODevice::ReadOnly), file.constData());
        QByteArray line = source.readLine();
        // In scripts and zsh completion files a header line comes first, so the licence is checked
        // on the second line.
        if (line.startsWith("#!") || line.startsWith("#compdef "))
            line = source.readLine();
        // .cpp and .h files use //, and every other listed file uses #.
        const QByteArray comment = file.endsWith(".cpp") || file.endsWith(".h") ? "// " : "# ";
        QVERIFY2(line == comment + Identifier + '\n', file.constData());
    }
}

// Runs the tests with a QCoreApplication, since no widgets are needed.
QTEST_GUILESS_MAIN(SourceLicenceTest)
#include "tst_source_licence.moc"

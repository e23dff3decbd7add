// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTool.h"
#include "FolderTree.h"
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "app/WindowBus.h"
#include "platform/NativeNames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString BusName = QStringLiteral("com.brevanto.Brevanto");
constexpr int ProgramLimit = 60000;

// Starts the built window program in `folder` through the shell, so that its `arguments`
// (shell words) can give names that are not UTF-8 as their bytes.
void StartWindowProgram(QProcess& program, const QString& folder, const QString& arguments,
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    program.setWorkingDirectory(folder);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ") + arguments,
                                              QStringLiteral(BREVANTO_PROGRAM_DIR "/brevanto")});
    if (!program.waitForStarted())
        qFatal("the window program did not start");
}

// The process that holds the window's name on the bus; 0 when none does.
uint WindowOnBus()
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus->isServiceRegistered(BusName) ? bus->servicePid(BusName).value() : 0;
}
}  // namespace

class WindowBusTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void filesGoToTheOpenWindow_data();
    void filesGoToTheOpenWindow();
    void withoutAWindowOnTheBusItOpensItsOwn_data();
    void withoutAWindowOnTheBusItOpensItsOwn();
    void aLockedListRefusesTheFiles();
    void whatIsNotAFileOfTheUsersIsNotTaken();
};

// Each test starts with no window on the bus.
void WindowBusTest::cleanup()
{
    QDBusConnection::sessionBus().interface()->unregisterService(BusName);
}

void WindowBusTest::filesGoToTheOpenWindow_data()
{
    QTest::addColumn<QByteArrayList>("files");  // made below the test's folder
    QTest::addColumn<QString>("arguments");     // given in the test's folder
    QTest::addColumn<QByteArrayList>("listed");  // below the test's folder, as their bytes
    QTest::newRow("a file relative, one absolute, a folder")
        << QByteArrayList{"music/z first.mp3", "elsewhere/a second.mp3", "album/01.mp3", "album/cd2/02.mp3"}
        << QStringLiteral("'music/z first.mp3' \"$PWD/elsewhere/a second.mp3\" ./album/")
        << QByteArrayList{"music/z first.mp3", "elsewhere/a second.mp3", "album/01.mp3", "album/cd2/02.mp3"};
    // The look-alike is the name Qt reads the other as; each stays its own file.
    QTest::newRow("a name that is not UTF-8 beside its look-alike")
        << QByteArrayList{"music/b\xff.mp3", "music/b\xef\xbf\xbd.mp3"}
        << QStringLiteral("\"$(printf 'music/b\\377.mp3')\" \"$(printf 'music/b\\357\\277\\275.mp3')\"")
        << QByteArrayList{"music/b\xff.mp3", "music/b\xef\xbf\xbd.mp3"};
}

void WindowBusTest::filesGoToTheOpenWindow()
{
    QFETCH(QByteArrayList, files);
    QFETCH(QString, arguments);
    QFETCH(QByteArrayList, listed);
    TestEnvironment environment;
    const QByteArray root = EncodeNativeName(environment.Root()) + '/';
    for (const QByteArray& file : files) {
        QDir().mkpath(QString::fromUtf8(root + file.left(file.lastIndexOf('/'))));
        std::ofstream((root + file).constData()) << "not audio";
    }
    const QString earlier = environment.Path(QStringLiteral("earlier.mp3"));
    MakeFile(earlier);
    TestWindow window;
    window.Start();
    PutWindowOnBus(*window.form);
    QCOMPARE(WindowOnBus(), uint(getpid()));
    window.form->ListCommands().ListView1_OLEDragDrop({earlier});
    const QStringList before = window.ListTexts();
    QCOMPARE(before.last(), earlier);

    QProcess second;
    StartWindowProgram(second, environment.Root(), arguments);
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, ProgramLimit);

    QCOMPARE(second.readAllStandardError(), QByteArray());
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // Qt's own removal of the test's folder cannot reach names that are not UTF-8.
    const auto removeFiles = qScopeGuard([&] {
        for (const QByteArray& file : files)
            unlink((root + file).constData());
    });
    QStringList expected = before;
    for (const QByteArray& file : listed)
        expected.append(DecodeNativeName(root + file));
    // The window answers first and adds the files afterwards.
    QTRY_COMPARE_WITH_TIMEOUT(window.ListTexts(), expected, ProgramLimit);
}

void WindowBusTest::withoutAWindowOnTheBusItOpensItsOwn_data()
{
    QTest::addColumn<bool>("sessionBus");
    QTest::newRow("a session bus without a window on it") << true;
    QTest::newRow("no session bus, a window on the test's") << false;
}

// The program opens a window of its own, which stores its first start's choices in its own
// settings folder and goes on the bus it finds.
void WindowBusTest::withoutAWindowOnTheBusItOpensItsOwn()
{
    QFETCH(bool, sessionBus);
    TestEnvironment environment;
    const QString song = environment.Path(QStringLiteral("song.mp3"));
    MakeFile(song);
    TestWindow window;
    window.Start();
    if (!sessionBus)
        PutWindowOnBus(*window.form);
    const QStringList before = window.ListTexts();
    QProcessEnvironment secondEnvironment = QProcessEnvironment::systemEnvironment();
    const QString ownSettings = environment.Path(QStringLiteral("second-config"));
    secondEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), ownSettings);
    if (!sessionBus)
        secondEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                 QStringLiteral("unix:path=") + environment.Path(QStringLiteral("nowhere")));

    QProcess second;
    StartWindowProgram(second, environment.Root(), QStringLiteral("song.mp3"), secondEnvironment);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ownSettings + QStringLiteral("/Quillane.conf")), ProgramLimit);
    if (sessionBus)
        QTRY_COMPARE_WITH_TIMEOUT(WindowOnBus(), uint(second.processId()), ProgramLimit);
    else
        QCOMPARE(WindowOnBus(), uint(getpid()));
    QCOMPARE(second.state(), QProcess::Running);
    QCOMPARE(window.ListTexts(), before);
    if (sessionBus) {
        // The window it opened answers the next program, which then leaves at once.
        MakeFile(environment.Path(QStringLiteral("next.mp3")));
        QProcess third;
        StartWindowProgram(third, environment.Root(), QStringLiteral("next.mp3"), secondEnvironment);
        QTRY_COMPARE_WITH_TIMEOUT(third.state(), QProcess::NotRunning, ProgramLimit);
        QCOMPARE(third.readAllStandardError(), QByteArray());
        QCOMPARE(third.exitCode(), 0);
        QCOMPARE(second.state(), QProcess::Running);
    }
    second.kill();
    QVERIFY(second.waitForFinished());
}

// While a batch runs, the window's list takes nothing: the second program says so and fails.
void WindowBusTest::aLockedListRefusesTheFiles()
{
    TestEnvironment environment;
    const QString release = environment.FencedToolFile(QStringLiteral("release"));
    const QString bin = environment.Path(QStringLiteral("bin"));
    WriteFakeSox(bin, QStringLiteral("i=0; while [ ! -e '%1' ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
                                     "exec \"$sox\" \"$@\"")
                          .arg(release));
    const QString song = environment.Path(QStringLiteral("in/song.mp3"));
    MakeMp3(song, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")});
    const PathPrepend path(bin);
    MakeFile(environment.Path(QStringLiteral("later.mp3")));
    TestWindow window;
    window.Start();
    PutWindowOnBus(*window.form);
    window.form->ListCommands().ListView1_OLEDragDrop({song});
    window.Find<QLineEdit>(QStringLiteral("Text1"))->setText(environment.Path(QStringLiteral("out/")));
    window.Find<QSlider>(QStringLiteral("Slider1"))->setValue(6);

    QProcess second;
    // The batch waits for the second program to end before it converts.
    connect(&second, &QProcess::finished, [&] { WriteFile(release, "go"); });
    QTimer::singleShot(0, window.form.get(), [&] {
        QVERIFY(window.form->IsBusy());
        StartWindowProgram(second, environment.Root(), QStringLiteral("later.mp3"));
    });
    window.Find<QPushButton>(QStringLiteral("PushButton2"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, ProgramLimit);
    QTRY_VERIFY_WITH_TIMEOUT(!window.form->IsBusy(), ProgramLimit);

    QCOMPARE(second.readAllStandardError(),
             QByteArray("brevanto: the open window is converting or adding files, and its list is locked until it "
                        "is done; the files were not added\n"));
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(window.ListTexts(), QStringList{song});
    QCOMPARE(window.dialogs.MessageTexts(), QStringList{QStringLiteral("Done.")});
}

// /proc/self leads to every folder there is (its "root"), and a pipe is no song: the window
// takes neither, answers at once and lists the song.
void WindowBusTest::whatIsNotAFileOfTheUsersIsNotTaken()
{
    TestEnvironment environment;
    const QString song = environment.Path(QStringLiteral("music/song.mp3"));
    MakeFile(song);
    QCOMPARE(mkfifo(QFile::encodeName(environment.Path(QStringLiteral("music/pipe.mp3"))).constData(), 0644), 0);
    TestWindow window;
    window.Start();
    PutWindowOnBus(*window.form);
    const QStringList before = window.ListTexts();

    QProcess second;
    QElapsedTimer clock;
    clock.start();
    StartWindowProgram(second, environment.Root(), QStringLiteral("/proc/self music/pipe.mp3 music/song.mp3"));
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, ProgramLimit);
    const qint64 answered = clock.elapsed();

    QCOMPARE(second.readAllStandardError(), QByteArray());
    QCOMPARE(second.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(window.ListTexts(), before + QStringList{song}, ProgramLimit);
    QVERIFY2(answered < ProgramLimit / 4, qPrintable(QString::number(answered)));
}

QTEST_MAIN(WindowBusTest)
#include "tst_window_bus.moc"

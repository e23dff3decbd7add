// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTool.h"
#include "TestEnvironment.h"
#include "OpenedFolders.h"
#include "TestWindow.h"
#include "app/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <optional>

// A stand-in for the desktop's notification service and task-bar, on its own connection to the
// private session bus that the test runs on.
class StandInDesktop : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList notifications;
    QList<QStringList> actions;  // of each notification: its keys and captions
    QList<QVariantMap> launcherUpdates;

    // The user presses the button `key` of notification `id`.
    void Press(uint id, const QString& key) const
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << key;
        QDBusConnection(QStringLiteral("stand-in")).send(signal);
    }

public slots:
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString&,
                const QStringList& buttons, const QVariantMap& hints, int)
    {
        notifications.append(appName + u'|' + summary + u'|' + hints.value(QStringLiteral("desktop-entry")).toString());
        actions.append(buttons);
        return uint(notifications.size());
    }
    void LauncherEntryUpdate(const QString& appUri, const QVariantMap& properties)
    {
        if (appUri == QStringLiteral("application://com.brevanto.Brevanto.desktop"))
            launcherUpdates.append(properties);
    }
};

class DesktopNotificationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutAServiceNothingHappens();
    void aLongBatchThatEndsOutOfSightIsAnnounced();
    void onlyThePressOfItsOwnButtonIsTaken();

private:
    void PutStandInOnTheBus();

    StandInDesktop desktop_;
};

// The bus has no notification service yet.
void DesktopNotificationTest::withoutAServiceNothingHappens()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    DesktopNotifier notifier(QStringLiteral("com.brevanto.Brevanto"));
    QElapsedTimer clock;
    clock.start();
    notifier.ShowProgress(0.5);
    notifier.Notify(QStringLiteral("Done."));
    notifier.HideProgress();
    QVERIFY(clock.elapsed() < 1000);
    QTest::qWait(300);
}

void DesktopNotificationTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("runs on a private session bus: dbus-run-session -- tst_desktop_notification");
}

void DesktopNotificationTest::PutStandInOnTheBus()
{
    if (QDBusConnection(QStringLiteral("stand-in")).isConnected())
        return;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in"));
    QVERIFY(bus.isConnected());
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &desktop_,
                               QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    QVERIFY(bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                        QStringLiteral("Update"), &desktop_, SLOT(LauncherEntryUpdate(QString, QVariantMap))));
}

void DesktopNotificationTest::aLongBatchThatEndsOutOfSightIsAnnounced()
{
    PutStandInOnTheBus();
    TestEnvironment environment;
    // Two stand-ins, a quick one and a slow one: a stand-in reads no file of the test's.
    const QString quickBin = environment.Path(QStringLiteral("quick"));
    const QString slowBin = environment.Path(QStringLiteral("slow"));
    WriteFakeSox(quickBin, QStringLiteral("exec \"$sox\" \"$@\""));
    WriteFakeSox(slowBin, QStringLiteral("sleep 10.5; exec \"$sox\" \"$@\""));
    std::optional<PathPrepend> path;
    path.emplace(quickBin);
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    MakeMp3(input, {QStringLiteral("0.5"), QStringLiteral("sine"), QStringLiteral("440")});
    TestWindow window;
    window.Start();
    window.Find<QSlider>(QStringLiteral("Slider1"))->setValue(3);
    window.Find<QLineEdit>(QStringLiteral("Text1"))->setText(environment.Path(QStringLiteral("out/")));
    window.Find<FileListView>(QStringLiteral("ListView1"))->Append(input);

    // The user works in another window meanwhile.
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QVERIFY(!window.form->isActiveWindow());
    auto* start = window.Find<QPushButton>(QStringLiteral("PushButton2"));

    // A short batch ends in silence on the desktop.
    start->click();
    QVERIFY(window.WaitForBatchEnd());
    QTest::qWait(500);
    QCOMPARE(desktop_.notifications, QStringList());

    // A long one is announced with the closing message's first line; meanwhile the task-bar
    // entry showed its progress, which goes at the end.
    path.reset();
    path.emplace(slowBin);
    desktop_.launcherUpdates.clear();
    QElapsedTimer clock;
    clock.start();
    start->click();
    QVERIFY(window.WaitForBatchEnd());
    QVERIFY(clock.elapsed() > 10000);
    QCOMPARE(window.dialogs.MessageTexts(), (QStringList{"Done.", "Done."}));
    QTRY_COMPARE(desktop_.notifications, QStringList{QStringLiteral("Brevanto|Done.|com.brevanto.Brevanto")});
    // Its button opens the result folder.
    QCOMPARE(desktop_.actions.last(), (QStringList{"action", "Open result folder"}));
    OpenedFolders catcher;
    desktop_.Press(1, QStringLiteral("action"));
    QTRY_COMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(environment.Path(QStringLiteral("out/")))});
    QTRY_VERIFY(!desktop_.launcherUpdates.isEmpty());
    QTRY_COMPARE(desktop_.launcherUpdates.last().value(QStringLiteral("progress-visible")).toBool(), false);
    bool progressShown = false;
    for (const QVariantMap& update : desktop_.launcherUpdates)
        progressShown = progressShown
                        || (update.value(QStringLiteral("progress-visible")).toBool()
                            && update.value(QStringLiteral("progress")).toDouble() > 0);
    QVERIFY(progressShown);
}

void DesktopNotificationTest::onlyThePressOfItsOwnButtonIsTaken()
{
    PutStandInOnTheBus();
    desktop_.notifications.clear();
    DesktopNotifier notifier(QStringLiteral("com.brevanto.Brevanto"));
    QSignalSpy chosen(&notifier, &DesktopNotifier::ActionChosen);
    notifier.Notify(QStringLiteral("Done."), QStringLiteral("Open result folder"));
    QTRY_COMPARE(desktop_.notifications.size(), 1);
    // Another program's notification, another button: not this one's. The stand-in's answer to
    // the call goes before its signals, so the notifier knows its notification by then.
    desktop_.Press(2, QStringLiteral("action"));
    desktop_.Press(1, QStringLiteral("default"));
    desktop_.Press(1, QStringLiteral("action"));
    QTRY_COMPARE(chosen.size(), 1);
    // A notification without a button offers none, and a press of the old one is stale.
    notifier.Notify(QStringLiteral("Done."));
    QTRY_COMPARE(desktop_.notifications.size(), 2);
    QCOMPARE(desktop_.actions.last(), QStringList());
    desktop_.Press(1, QStringLiteral("action"));
    QTest::qWait(300);
    QCOMPARE(chosen.size(), 1);
}

QTEST_MAIN(DesktopNotificationTest)
#include "tst_desktop_notification.moc"

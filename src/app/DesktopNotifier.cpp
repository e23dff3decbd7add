// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {
const QString NotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString LauncherEntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString LauncherEntryPath = QStringLiteral("/com/brevanto/Brevanto/LauncherEntry");
// -1 as the Notify expiry leaves it to the notification server how long the notification shows.
constexpr int ServerDecidesTimeout = -1;
const QString ActionKey = QStringLiteral("action");

// Sends without waiting for an answer: a missing service must never hold up the window.
void Send(const QDBusMessage& message)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.send(message);
}
}  // namespace

DesktopNotifier::DesktopNotifier(QString desktopName) : desktopName_(std::move(desktopName)) {}

void DesktopNotifier::Notify(const QString& text, const QString& action)
{
    QDBusMessage call = QDBusMessage::createMethodCall(NotificationsService, NotificationsPath, NotificationsService,
                                                       QStringLiteral("Notify"));
    // The desktop-entry hint ties the notification to the program's desktop entry.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopName_}};
    const QStringList actions = action.isEmpty() ? QStringList() : QStringList{ActionKey, action};
    // The arguments follow the Notify method in order: application name, replaces-id 0 for a new
    // notification, icon, summary, an empty body, actions as key and caption pairs, hints and
    // timeout.
    call << QStringLiteral("Brevanto") << 0u << desktopName_ << text << QString() << actions << hints
         << ServerDecidesTimeout;
    // With auto-start off, no notification service is launched just for this call.
    call.setAutoStartService(false);
    // Cleared before every send, so a press on an earlier notification's button no longer raises
    // ActionChosen.
    actionNotification_ = 0;
    if (action.isEmpty())
        return Send(call);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // ActionInvoked is connected once. If the connection fails, listening_ stays false and the
    // next notification with an action tries again.
    if (!listening_)
        listening_ = bus.connect(NotificationsService, NotificationsPath, NotificationsService,
                                 QStringLiteral("ActionInvoked"), this, SLOT(ActionInvoked(uint, QString)));
    // The answer, which names the notification, comes when it comes; the window goes on.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
        const QDBusPendingReply<uint> reply = *answered;
        // The reply carries the id the server gave. Until it arrives, or after an error, the id
        // stays 0 and ActionInvoked ignores every press.
        if (!reply.isError())
            actionNotification_ = reply.value();
        answered->deleteLater();
    });
}

void DesktopNotifier::ActionInvoked(uint id, const QString& key)
{
    if (id != 0 && id == actionNotification_ && key == ActionKey)
        emit ActionChosen();
}

void DesktopNotifier::ShowProgress(double share)
{
    // The share is clamped and rounded to a whole percent: 0.374 gives 37. A share that rounds to
    // the percent already shown sends nothing.
    const int percent = int(std::lround(std::clamp(share, 0.0, 1.0) * 100));
    if (percent == shownPercent_)
        return;
    shownPercent_ = percent;
    UpdateLauncherEntry(percent / 100.0, true);
}

void DesktopNotifier::HideProgress()
{
    // -1 means no progress is shown, so a second hide sends nothing.
    if (shownPercent_ < 0)
        return;
    shownPercent_ = -1;
    UpdateLauncherEntry(0, false);
}

void DesktopNotifier::UpdateLauncherEntry(double share, bool visible) const
{
    QDBusMessage signal = QDBusMessage::createSignal(LauncherEntryPath, LauncherEntryInterface, QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("progress"), share}, {QStringLiteral("progress-visible"), visible}};
    signal << QStringLiteral("application://") + desktopName_ + QStringLiteral(".desktop") << properties;
    Send(signal);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {
const QString NotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString LauncherEntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString LauncherEntryPath = QStringLiteral("/com/brevanto/Brevanto/LauncherEntry");
constexpr int ServerDecidesTimeout = -1;

// Sends without waiting for an answer: a missing service must never hold up the window.
void Send(const QDBusMessage& message)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.send(message);
}
}  // namespace

DesktopNotifier::DesktopNotifier(QString desktopName) : desktopName_(std::move(desktopName)) {}

void DesktopNotifier::Notify(const QString& text) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(NotificationsService, NotificationsPath, NotificationsService,
                                                       QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopName_}};
    call << QStringLiteral("Brevanto") << 0u << desktopName_ << text << QString() << QStringList() << hints
         << ServerDecidesTimeout;
    call.setAutoStartService(false);
    Send(call);
}

void DesktopNotifier::ShowProgress(double share)
{
    const int percent = int(std::lround(std::clamp(share, 0.0, 1.0) * 100));
    if (percent == shownPercent_)
        return;
    shownPercent_ = percent;
    UpdateLauncherEntry(percent / 100.0, true);
}

void DesktopNotifier::HideProgress()
{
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

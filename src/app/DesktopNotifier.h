// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

// Word to the desktop through the session bus: a notification, and the progress on the
// program's task-bar entry where a dock or panel shows it. Without a session bus or a service
// that listens, nothing happens.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    // `desktopName` names the program's desktop entry, without ".desktop".
    explicit DesktopNotifier(QString desktopName);

    // With an `action`, the notification offers a button of that caption, where the desktop
    // shows buttons; ActionChosen follows when the user presses it.
    void Notify(const QString& text, const QString& action = {});
    // `share` from 0 to 1; the task-bar entry shows it until HideProgress.
    void ShowProgress(double share);
    void HideProgress();

signals:
    void ActionChosen();

private slots:
    void ActionInvoked(uint id, const QString& key);

private:
    void UpdateLauncherEntry(double share, bool visible) const;

    QString desktopName_;
    int shownPercent_ = -1;
    uint actionNotification_ = 0;  // the latest notification that offers the action; 0: none
    bool listening_ = false;
};

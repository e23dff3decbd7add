// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Word to the desktop through the session bus: a notification, and the progress on the
// program's task-bar entry where a dock or panel shows it. Without a session bus or a service
// that listens, nothing happens.
class DesktopNotifier {
public:
    // `desktopName` names the program's desktop entry, without ".desktop".
    explicit DesktopNotifier(QString desktopName);

    void Notify(const QString& text) const;
    // `share` from 0 to 1; the task-bar entry shows it until HideProgress.
    void ShowProgress(double share);
    void HideProgress();

private:
    void UpdateLauncherEntry(double share, bool visible) const;

    QString desktopName_;
    int shownPercent_ = -1;
};

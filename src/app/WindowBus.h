// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>
#include <QDBusAbstractAdaptor>
#include <QStringList>

#include <optional>

class Form1;

// The open window on the session bus as "com.brevanto.Brevanto", so that "brevanto FILE..."
// started while it is open hands it the files instead of opening a second window.
class WindowBusAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.brevanto.Brevanto")

public:
    explicit WindowBusAdaptor(Form1& window);

public slots:
    // Adds absolute paths, given as their bytes so that a name that is not UTF-8 stays its
    // own file's, as a drop of them adds them, and brings the window to the front. Answers at
    // once; the paths are added afterwards. False, adding nothing, while the list is locked.
    bool AddFiles(const QByteArrayList& paths);

private:
    Form1& window_;
};

// Puts `window` on the session bus; a window opened later waits in line for the name and takes
// it when this one closes. Without a session bus the window simply is not on it.
void PutWindowOnBus(Form1& window);

// Hands `paths` to the window open on the session bus: this process's exit status once that
// window took them or refused them; none when there is no such window, so this process opens
// its own.
std::optional<int> HandPathsToOpenWindow(const QStringList& paths);

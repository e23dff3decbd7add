// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>

#include <functional>

// Runs `action` each time the program lets the window handle its events while `counts`
// answers true, with the number of such pumps so far: a way into the middle of a walk.
class AtEveryPump {
public:
    AtEveryPump(std::function<bool()> counts, std::function<void(int)> action)
        : counts_(std::move(counts)), action_(std::move(action))
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (counts_())
                action_(++pumps_);
        });
        timer_.start();
    }
    int Pumps() const { return pumps_; }

private:
    std::function<bool()> counts_;
    std::function<void(int)> action_;
    QTimer timer_;
    int pumps_ = 0;
};

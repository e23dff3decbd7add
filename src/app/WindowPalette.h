// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>

#include <functional>

class QObject;

// The window's colours, worked out from the system's, so that every text stays readable
// whatever colours the system uses.

// The window as designed: white, and every text on it and in its boxes black. Buttons,
// selections and header keep the system's own pairs of colours. Under a dark scheme the whole
// window, list and boxes included, takes the system's dark colours instead.
QPalette DesignPalette(const QPalette& system);

// The skinned window: the system's button face, with the system's button text on it.
QPalette SkinnedPalette(const QPalette& system);

// Calls `changed` whenever the application's colours change (the system turned dark or light),
// for as long as `owner` lives.
void WhenSystemColoursChange(QObject* owner, std::function<void()> changed);

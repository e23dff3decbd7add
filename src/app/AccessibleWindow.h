// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QComboBox;
class QProgressBar;
class QString;
class QWidget;

// What assistive technology is told about the window, beyond each control's name and
// description.

// Keeps `widget` out of what assistive technology sees: its parent does not list it among
// its children nor name it as the one with the focus, and the widget itself presents no
// role, no name and no state but unseen. For a control that exists only to hold the focus
// out of sight.
void KeepOutOfAccessibility(QWidget* widget);

// Gives a combo box its accessible name. Qt on this platform names a combo box by its text
// and leaves the name to a label beside it, so a box without one would be announced by its
// value.
void NameComboBox(QComboBox* box, const QString& name);

// Gives a progress bar its accessible name; its caption is its description, and the share
// done its value.
void DescribeProgressByCaption(QProgressBar* bar, const QString& name);
// Tells assistive technology that the bar's caption, its description, has changed.
void AnnounceCaption(QProgressBar* bar);

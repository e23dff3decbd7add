#pragma once

class QWidget;

// Keeps `widget` out of what assistive technology sees: its parent does not list it among
// its children nor name it as the one with the focus, and the widget itself presents no
// role, no name and no state but unseen. For a control that exists only to hold the focus
// out of sight. Call before the widget is first shown.
void KeepOutOfAccessibility(QWidget* widget);

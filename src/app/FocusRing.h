// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// A ring 2 pixels wide, in the highlight colour, around the control that has the keyboard
// focus, whatever the style draws itself. It shows once the focus moves by the keyboard and
// goes while it moves by the mouse. It lies over the window and lets the mouse through.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    static constexpr int Width = 2;

    // Watches the focus of every control now on `window`.
    explicit FocusRing(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Surround(QWidget* control);

    QWidget& window_;
    bool byKeyboard_ = false;
};

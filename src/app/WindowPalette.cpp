// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowPalette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {
// All three colour groups, so active, inactive and disabled states change alike.
constexpr QPalette::ColorGroup Groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
// Grey that still reads on white (4.5:1), for the texts of greyed-out controls.
const QColor DisabledText(0x76, 0x76, 0x76);

// Light text on a dark window.
bool IsDarkScheme(const QPalette& system)
{
    // A scheme counts as dark when the window's background is less light than its text.
    return system.color(QPalette::Active, QPalette::Window).lightness()
           < system.color(QPalette::Active, QPalette::WindowText).lightness();
}

// Application-wide changes reach the application object, not the windows.
class ColourWatch : public QObject {
public:
    // The watch is a child of `owner`, so it is destroyed with it, and Qt then removes it as the
    // application's event filter.
    ColourWatch(QObject* owner, std::function<void()> changed) : QObject(owner), changed_(std::move(changed))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
            changed_();
        // Returning false lets every palette change go on to its usual receivers.
        return false;
    }

private:
    std::function<void()> changed_;
};
}  // namespace

// A dark scheme is returned unchanged. Otherwise Window and Base turn white in every group, and
// WindowText and Text turn black, or grey when disabled.
QPalette DesignPalette(const QPalette& system)
{
    if (IsDarkScheme(system))
        return system;
    QPalette palette = system;
    for (const QPalette::ColorGroup group : Groups) {
        const QColor text = group == QPalette::Disabled ? DisabledText : QColor(Qt::black);
        for (const QPalette::ColorRole background : {QPalette::Window, QPalette::Base})
            palette.setColor(group, background, Qt::white);
        for (const QPalette::ColorRole foreground : {QPalette::WindowText, QPalette::Text})
            palette.setColor(group, foreground, text);
    }
    return palette;
}

// Copies Button into Window and ButtonText into WindowText for each group, leaving the other roles
// as the system set them.
QPalette SkinnedPalette(const QPalette& system)
{
    QPalette palette = system;
    for (const QPalette::ColorGroup group : Groups) {
        palette.setColor(group, QPalette::Window, system.color(group, QPalette::Button));
        palette.setColor(group, QPalette::WindowText, system.color(group, QPalette::ButtonText));
    }
    return palette;
}

// The watch is owned by `owner`, so nothing is returned to keep or to free.
void WhenSystemColoursChange(QObject* owner, std::function<void()> changed)
{
    new ColourWatch(owner, std::move(changed));
}

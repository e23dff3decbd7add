// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1.h"
#include "app/WindowPalette.h"

#include <QApplication>

// The skinned or design palette, each built from the application's current palette.
void Form1::ShowSystemColours()
{
    const QPalette system = QApplication::palette();
    setPalette(skinned_ ? SkinnedPalette(system) : DesignPalette(system));
}

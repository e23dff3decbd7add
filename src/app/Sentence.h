// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A reason that the console prints after the program's name, as a box's sentence.
inline QString AsSentence(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The command lines of the processes that still run with `text` in their arguments, for
// checking that no child of the program outlives what ended it.
QStringList ProcessesMentioning(const QString& text);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The readers' conversions of stored texts. A text that does not convert throws
// ApplicationError(ErrorText::TypeMismatch) for the reading step to report.

// A signed whole number; a fractional text is rounded ("2.6" gives 3).
int ToWholeNumber(const QString& text);
// A truth value: "True" and any non-zero number are true, "False" and "0" are false.
bool ToTruthValue(const QString& text);
// The stored form of a truth value: "True" or "False".
QString TruthText(bool value);

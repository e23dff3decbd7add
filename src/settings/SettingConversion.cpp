// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingConversion.h"

#include "platform/ApplicationError.h"

#include <cmath>
#include <limits>

namespace {
double ToNumber(const QString& text)
{
    // The reader also takes "nan" and "inf", which are no numbers a user stores.
    bool ok = false;
    // The text is trimmed before reading; an unreadable text throws TypeMismatch.
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        throw ApplicationError(ErrorText::TypeMismatch);
    return number;
}
}  // namespace

int ToWholeNumber(const QString& text)
{
    // Halves round away from zero: "2.5" gives 3 and "-2.5" gives -3. The range is checked after
    // rounding, so "2147483647.4" is kept but "2147483647.5" overflows.
    const double rounded = std::round(ToNumber(text));
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        throw ApplicationError(ErrorText::Overflow);
    return static_cast<int>(rounded);
}

bool ToTruthValue(const QString& text)
{
    const QString word = text.trimmed();
    if (word.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Any other word goes through ToNumber, so "yes" throws TypeMismatch and "0.0" gives false.
    return ToNumber(word) != 0;
}

QString TruthText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

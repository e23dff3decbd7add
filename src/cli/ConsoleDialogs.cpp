// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConsoleDialogs.h"

#include "platform/NativeNames.h"

void ConsoleDialogs::ShowMessage(const QString& title, const QString& text, Icon icon)
{
    // Messages with no icon are the plain ones this console leaves unprinted.
    if (icon == Icon::None)
        return;
    QString lines = text;
    // CRLF becomes LF first, so a Windows line end does not turn into two breaks; a lone CR then
    // becomes LF.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    std::fputs(EncodeNativeName(title + QStringLiteral(": ") + lines + u'\n').constData(), stream_);
    std::fflush(stream_);
}

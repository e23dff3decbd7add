// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConsoleText.h"

#include "platform/CommandLineTexts.h"
#include "platform/NativeNames.h"

void Say(std::FILE* stream, const QString& text)
{
    // Standard output goes through WriteStandardOutput instead of fputs; any other stream is
    // written and flushed directly.
    if (stream == stdout) {
        WriteStandardOutput(EncodeNativeName(text));
        return;
    }
    std::fputs(EncodeNativeName(text).constData(), stream);
    std::fflush(stream);
}

void Complain(const QString& text)
{
    Say(stderr, Program + QStringLiteral(": ") + text + u'\n');
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/AudioOutput.h"

#include <QMediaDevices>

std::optional<QAudioDevice> DefaultAudioOutput()
{
    // Without a server the sound library warns on the error stream; the front ends say it in
    // their own words.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    qInstallMessageHandler(previous);
    if (device.isNull())
        return std::nullopt;
    return device;
}

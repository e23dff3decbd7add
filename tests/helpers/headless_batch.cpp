// SPDX-License-Identifier: GPL-3.0-or-later
// One batch without a window, in a process of its own, for the tests that run several
// programs at once or end one abruptly:
//   headless_batch BASS TREBLE BITRATE-TEXT (FOLDER | --beside) FILE...
// prints the closing message and exits 0.
#include "BatchFixture.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 6)
        return 2;
    ListedControls controls;
    controls.bass = arguments.at(1).toInt();
    controls.treble = arguments.at(2).toInt();
    controls.bitrate = arguments.at(3);
    controls.saveToFolder = arguments.at(4) != QStringLiteral("--beside");
    controls.folder = controls.saveToFolder ? arguments.at(4) : QString();
    controls.files = arguments.mid(5);
    QTextStream(stdout) << RunBatch(controls).join(u'\n') << '\n';
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one batch through the conversion engine, without a window, and prints its wall time.
// Usage: batch-benchmark <output folder> <files at once> <bass> <treble> <bit-rate choice> <input>...
#include "BatchFixture.h"
#include "frontend/Dialogs.h"
#include "batch/BatchJob.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

#include <sys/resource.h>

namespace {
// Prints every message; the benchmark asks nothing.
class PrintingDialogs : public Dialogs {
public:
    void ShowMessage(const QString&, const QString& text, Icon) override { std::printf("%s\n", qPrintable(text)); }
    bool AskYesNo(const QString&, const QString&) override { return false; }
    QString InputBox(const QString&, const QString&, const QString&) override { return {}; }
    QStringList OpenFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString BrowseForFolder(const QString&, const QString&) override { return {}; }
};
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 7) {
        std::fprintf(stderr,
                     "usage: batch-benchmark <output folder> <files at once> <bass> <treble> <bit-rate choice> <input>...\n");
        return 2;
    }
    ListedControls controls;
    controls.folder = arguments.at(1);
    const int jobs = arguments.at(2).toInt();
    controls.bass = arguments.at(3).toInt();
    controls.treble = arguments.at(4).toInt();
    controls.bitrate = arguments.at(5);
    controls.files = arguments.mid(6);
    PrintingDialogs dialogs;
    QElapsedTimer clock;
    clock.start();
    BatchJob job(controls.Request(jobs));
    RunToEnd(job, dialogs);
    std::printf("engine seconds: %.3f\n", clock.nsecsElapsed() / 1e9);
    // The engine's own processor time, without that of the tools it ran.
    rusage own{};
    getrusage(RUSAGE_SELF, &own);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + time.tv_usec / 1e6; };
    std::printf("engine's own processor seconds: %.3f\n", seconds(own.ru_utime) + seconds(own.ru_stime));
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/InterruptSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};
// Ctrl-C, kill, and the terminal closing.
constexpr int CaughtSignals[] = {SIGINT, SIGTERM, SIGHUP};

void WriteSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}
}  // namespace

InterruptSignal::InterruptSignal()
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("brevanto-cli: cannot make the pipe that catches Ctrl-C");
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InterruptSignal::ReadPipe);
    struct sigaction action {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : CaughtSignals)
        ::sigaction(signalNumber, &action, nullptr);
    // A reader that went away makes a write fail (EPIPE), which the program reports, instead
    // of ending it before it has cleaned up. A handler, not SIG_IGN: the tools it starts get
    // the default back when they start.
    struct sigaction pipeAction {};
    pipeAction.sa_handler = [](int) {};
    sigemptyset(&pipeAction.sa_mask);
    ::sigaction(SIGPIPE, &pipeAction, nullptr);
}

InterruptSignal::~InterruptSignal()
{
    for (const int signalNumber : CaughtSignals)
        std::signal(signalNumber, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
}

void InterruptSignal::ReadPipe()
{
    unsigned char byte = 0;
    while (::read(signalPipe[0], &byte, 1) == 1) {
        if (caught_ == 0)
            caught_ = byte;
        emit Interrupted(byte);
    }
}

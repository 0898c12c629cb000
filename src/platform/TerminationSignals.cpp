/*
 * Turns a signal into an ordinary event: the handler writes one byte into a pipe, and a notifier
 * on the read end lets the event loop drain it and run the callback. The pipe's ends are
 * file-level because a signal handler gets no object to work on.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the handler; -1 while no instance lives.
volatile std::sig_atomic_t writeEnd = -1;
int readEnd = -1;

extern "C" void PassOn(int signal) {
    // The interrupted code may be about to look at errno, which write can change.
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
    errno = saved;
}

void Handle(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal)
    : onSignal(std::move(onSignal)) {
    int fds[2];
    // Non-blocking ends keep the handler from stalling on a full pipe and let the draining read
    // stop once it is empty.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = fds[0];
    writeEnd = fds[1];
    notifier = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] {
        char bytes[16];
        // Signals that pile up before the loop runs are drained together and give one call.
        while (read(readEnd, bytes, sizeof bytes) > 0) {
        }
        this->onSignal();
    });
    Handle(PassOn);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier)
        return;
    // Default handling comes back before the pipe closes, so later signals do not write to a
    // closed descriptor.
    Handle(SIG_DFL);
    notifier.reset();
    close(writeEnd);
    close(readEnd);
    writeEnd = readEnd = -1;
}

#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// While it lives, SIGTERM, SIGINT and SIGHUP no longer end the process at once: each is
// passed through a pipe into the event loop, which calls `onSignal` there, so that the
// program closes the normal way and a save under way completes first. One at a time.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    std::function<void()> onSignal;
    std::unique_ptr<QSocketNotifier> notifier;
};

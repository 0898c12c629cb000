#include "platform/gui/TickTimer.h"

#include <QApplication>

TickTimer::TickTimer(int periodMs, QObject* parent) : QObject(parent) {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(periodMs);
    // Qt keeps timers running inside a modal dialog's loop; the program's ticks stop there.
    connect(&timer, &QTimer::timeout, this, [this] {
        if (handler && !QApplication::activeModalWidget())
            handler();
    });
}

void TickTimer::SetHandler(std::function<void()> handler) {
    this->handler = std::move(handler);
}

void TickTimer::Start() {
    // Restarting would shift the phase of a timer that already runs.
    if (!timer.isActive())
        timer.start();
}

void TickTimer::Stop() {
    timer.stop();
}

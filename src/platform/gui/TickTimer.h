#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// A precise periodic tick on the user-interface thread. Ticks that arrive while a modal
// dialog runs are dropped, so whatever it drives stands still under a dialog.
class TickTimer : public QObject {
    Q_OBJECT

public:
    explicit TickTimer(int periodMs, QObject* parent = nullptr);

    void SetHandler(std::function<void()> handler);
    void Start();
    void Stop();
    bool IsRunning() const { return timer.isActive(); }

private:
    QTimer timer;
    std::function<void()> handler;
};

#pragma once

#include "platform/gui/TickTimer.h"

#include <QToolBar>

#include <functional>

class KVRStatic;
class Options;
class QAction;
class QToolButton;

// The toolbar across the top of the main window: the command buttons and, right of
// them, the details ticker with the timer that drives it.
class KVRGadgetWindow final : public QToolBar {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KVRGadgetWindow)

public:
    static constexpr int kTimerPeriodMs = 5;
    static constexpr int kMinHeight = 35;
    static constexpr int kButtonSize = 36;

    explicit KVRGadgetWindow(const Options& options, QWidget* parent = nullptr);
    ~KVRGadgetWindow() override;

    // A raised button for `action`, whose icon, hint and enabled state it shows.
    QToolButton* AddCommandButton(QAction* action);
    void AddSeparator();

    // On: the ticker runs and its surface is cleared at the next step. Off: it stands
    // still, and the timer stops with it, so a stopped ticker costs nothing.
    void ViewDetails(bool on);
    bool GetViewState() const;

    KVRStatic* ticker() const { return tickerWindow; }
    // Where the timer's ticks go.
    void SetTickHandler(std::function<void()> handler);
    bool TimerRunning() const { return timer.IsRunning(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KVRStatic* tickerWindow;
    TickTimer timer{kTimerPeriodMs};
};

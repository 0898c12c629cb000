/*
 * Sounds the beep through one handler shared by the whole process, and ties a wait cursor to an
 * object's lifetime.
 */
#include "platform/gui/Feedback.h"

#include <QApplication>
#include <QCursor>

#include <utility>

namespace {

BeepHandler& InstalledBeepHandler() {
    static BeepHandler handler;
    return handler;
}

} // namespace

void Beep() {
    if (const BeepHandler& handler = InstalledBeepHandler())
        handler();
    else
        QApplication::beep();
}

// The exchange hands the old handler back, so a caller can put it back later.
BeepHandler SetBeepHandler(BeepHandler handler) {
    return std::exchange(InstalledBeepHandler(), std::move(handler));
}

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Qt stacks override cursors, so nested objects each undo one push.
BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

#include "platform/gui/Feedback.h"

#include <QApplication>
#include <QCursor>

void Beep() {
    QApplication::beep();
}

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

#include "widgets/KVRButton.h"

KVRButton::KVRButton(QWidget* parent, int id, const QString& caption)
    : QPushButton(caption, parent), id(id) {
    setDefault(false);
    setAutoDefault(false);
}

void KVRButton::paintEvent(QPaintEvent* event) {
    // Nothing fills a button's background but its own painting, so skipping it leaves
    // the parent's pixels.
    if (isEnabled())
        QPushButton::paintEvent(event);
}

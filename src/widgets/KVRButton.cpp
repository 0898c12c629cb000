#include "widgets/KVRButton.h"

KVRButton::KVRButton(QWidget* parent, int id, const QString& caption)
    : QPushButton(caption, parent), id(id) {
    setDefault(false);
    setAutoDefault(false);
}

KVRButton::KVRButton(QWidget* parent, int id, const QString& caption, int x, int y, int width,
                     int height)
    : KVRButton(parent, id, caption) {
    setGeometry(x, y, width, height);
}

void KVRButton::paintEvent(QPaintEvent* event) {
    // Nothing fills a button's background but its own painting, so skipping it leaves
    // the parent's pixels.
    if (isEnabled())
        QPushButton::paintEvent(event);
}

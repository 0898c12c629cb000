#include "widgets/KVAnimateCtrl.h"

KVAnimateCtrl::KVAnimateCtrl(QWidget* parent) : AnimationControl(parent) {
    // The background is never erased between frames: every paint covers the whole player.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(kPlacement);
}

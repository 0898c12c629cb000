#pragma once

#include "platform/gui/AnimationControl.h"

// The reaction page's mechanism player (control 400 of the page).
class KVAnimateCtrl final : public AnimationControl {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KVAnimateCtrl)

public:
    // Placed at 0, 0 of its parent, 600 x 300.
    explicit KVAnimateCtrl(QWidget* parent);
};

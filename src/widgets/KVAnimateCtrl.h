#pragma once

#include "platform/gui/AnimationControl.h"

#include <QRect>

// The reaction page's mechanism player (control 400 of the page).
class KVAnimateCtrl final : public AnimationControl {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KVAnimateCtrl)

public:
    // Where it stands in its parent.
    static constexpr QRect kPlacement{0, 0, 600, 300};

    explicit KVAnimateCtrl(QWidget* parent);
};

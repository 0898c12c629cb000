#pragma once

#include <QPushButton>

// A cover laid over part of the reaction page. Enabled, it is a plain push button that
// hides what lies beneath; disabled, it paints nothing, so the page shows through, and
// takes no clicks.
class KVRButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KVRButton)

public:
    // Placed later by its parent.
    KVRButton(QWidget* parent, int id, const QString& caption);

    int Id() const { return id; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int id;
};

#include "platform/gui/BaseDialog.h"

#include "platform/gui/DialogTemplate.h"

namespace {

// A dialog opened from another dialog is still centred on the main window.
QWidget* MainWindowOf(QWidget* widget) {
    while (widget && widget->parentWidget())
        widget = widget->parentWidget();
    return widget;
}

} // namespace

BaseDialog::BaseDialog(QWidget* parent, const DialogTemplate& dialogTemplate) : QDialog(parent) {
    BuildDialog(*this, dialogTemplate);
    setModal(true);
}

void BaseDialog::SetupWindow() {
    CenterWindow();
}

void BaseDialog::CenterWindow() {
    const QWidget* main = MainWindowOf(parentWidget());
    if (!main)
        return;
    const QRect outer = main->frameGeometry();
    QRect own = frameGeometry();
    // Before its first show a dialog has no frame yet, and its position places what lies
    // inside the frame; the window manager will frame it about as it framed the main window.
    QPoint frameOffset;
    if (own == geometry()) {
        const QRect inner = main->geometry();
        own.adjust(outer.left() - inner.left(), outer.top() - inner.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
        frameOffset = inner.topLeft() - outer.topLeft();
    }
    // Each half is taken on its own, rounding toward zero, before the sums.
    move(QPoint(outer.left() + outer.width() / 2 - own.width() / 2,
                outer.top() + outer.height() / 2 - own.height() / 2) +
         frameOffset);
}

void BaseDialog::showEvent(QShowEvent* event) {
    if (!setUp) {
        setUp = true;
        SetupWindow();
    }
    QDialog::showEvent(event);
}

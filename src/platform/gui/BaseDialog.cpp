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
    const QRect own = frameGeometry();
    // Each half is taken on its own, rounding toward zero, before the sums.
    move(outer.left() + outer.width() / 2 - own.width() / 2,
         outer.top() + outer.height() / 2 - own.height() / 2);
}

void BaseDialog::showEvent(QShowEvent* event) {
    if (!setUp) {
        setUp = true;
        SetupWindow();
    }
    QDialog::showEvent(event);
}

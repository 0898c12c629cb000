/*
 * Deletes saved configurations one after another: the combo box is filled from USER.CFG when the
 * dialog is set up and again after each deletion, so the file, not the widget, holds the state.
 */
#include "configs/DeleteDialog.h"

#include "configs/ConfigFile.h"
#include "configs/ConfigNameLists.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Feedback.h"
#include "resources/DialogTemplates.h"

#include <QComboBox>
#include <QPushButton>

DeleteDialog::DeleteDialog(QWidget* parent, const Options& options)
    : BaseDialog(parent, kDeleteDialogTemplate), options(options),
      nameCombo(FindControl<QComboBox>(this, DeleteControl::NameCombo)),
      deleteButton(FindControl<QPushButton>(this, DeleteControl::Delete)) {
    StopRepaintsAtControls(*this);
    // Enter deletes, at once and without asking.
    deleteButton->setDefault(true);
    connect(deleteButton, &QPushButton::clicked, this, &DeleteDialog::DelConfig);
    connect(FindControl<QPushButton>(this, DeleteControl::Close), &QPushButton::clicked, this,
            &DeleteDialog::reject);
}

void DeleteDialog::SetupWindow() {
    BaseDialog::SetupWindow();
    LoadNames();
}

void DeleteDialog::LoadNames() {
    FillNameCombo(*nameCombo, LoadUpCombo(options, nameLimit));
    // With no names left the index stays -1 and the text empty, which DelConfig answers with a
    // beep.
    nameCombo->setCurrentIndex(0);
}

void DeleteDialog::DelConfig() {
    if (nameCombo->currentText().isEmpty()) {
        Beep();
        return;
    }
    DeleteConfig(options, ShownName(*nameCombo), this);
    // DeleteConfig returns no result; rereading the file keeps a name listed if the write failed.
    LoadNames();
    nameCombo->update();
}

void DeleteDialog::paintEvent(QPaintEvent* event) {
    CloseDropDown(*nameCombo);
    BaseDialog::paintEvent(event);
}

#include "configs/SaveDialog.h"

#include "configs/ConfigFile.h"
#include "configs/ConfigNameLists.h"
#include "platform/MessageBox.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Feedback.h"
#include "resources/DialogTemplates.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

SaveDialog::SaveDialog(QWidget* parent, const Options& options, const LList& ls)
    : BaseDialog(parent, kSaveDialogTemplate), options(options), ls(ls),
      nameCombo(FindControl<QComboBox>(this, SaveControl::NameCombo)),
      saveButton(FindControl<QPushButton>(this, SaveControl::Save)) {
    nameCombo->lineEdit()->setMaxLength(nameLimit - 1);
    // A name is saved exactly as typed: completing it to a listed name would save over
    // that configuration, and Enter must not add the typed name to the list.
    nameCombo->setCompleter(nullptr);
    nameCombo->setInsertPolicy(QComboBox::NoInsert);
    StopRepaintsAtControls(*this);
    connect(saveButton, &QPushButton::clicked, this, &SaveDialog::SaveConfig);
    connect(FindControl<QPushButton>(this, SaveControl::Cancel), &QPushButton::clicked, this,
            &SaveDialog::reject);
}

void SaveDialog::SetupWindow() {
    BaseDialog::SetupWindow();
    NextControl(3, nameCombo);
    FillNameCombo(*nameCombo, LoadUpCombo(options, nameLimit));
    // Filling an editable combo box shows its first name; the name field starts empty.
    nameCombo->setCurrentIndex(-1);
    saveButton->setDefault(true);
}

void SaveDialog::NextControl(int how, QWidget* control) {
    switch (how) {
    case 1:
    case 2:
        QMetaObject::invokeMethod(
            this, [this, next = how == 1] { focusNextPrevChild(next); }, Qt::QueuedConnection);
        break;
    case 3:
        if (!control) {
            ShowMessageBox(this, "Error setting focus.", "Notice", MsgIcon::Warning);
            break;
        }
        QMetaObject::invokeMethod(
            control, [control] { control->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
}

void SaveDialog::SaveConfig() {
    if (nameCombo->currentText().isEmpty()) {
        Beep();
        return;
    }
    const std::string name = ShownName(*nameCombo);
    switch (::SaveConfig(options, ls, name, this)) {
    case SaveOutcome::Saved:
        savedName = name;
        QDialog::reject();
        break;
    case SaveOutcome::TableFull:
        QDialog::reject();
        break;
    // After "Error writing to file" the file is as it was: the student may try again.
    case SaveOutcome::NothingSelected:
    case SaveOutcome::WriteFailed:
        break;
    }
}

void SaveDialog::paintEvent(QPaintEvent* event) {
    CloseDropDown(*nameCombo);
    BaseDialog::paintEvent(event);
}

#include "configs/StartDialog.h"

#include "catalogue/LList.h"
#include "configs/ConfigFile.h"
#include "configs/ConfigNameLists.h"
#include "configs/SelectMechDialog.h"
#include "platform/ProcessEnd.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Feedback.h"
#include "resources/DialogTemplates.h"
#include "settings/AppFlags.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>

StartDialog::StartDialog(QWidget* parent, const Options& options, LList& ls, AppFlags& flags)
    : BaseDialog(parent, kStartDialogTemplate), options(options), ls(ls), flags(flags),
      cancelButton(FindControl<QPushButton>(this, StartControl::Cancel)),
      loadButton(FindControl<QPushButton>(this, StartControl::Load)),
      configList(FindControl<QListWidget>(this, StartControl::ConfigList)) {
    ls.newConfigRequested = false;
    // Enter loads; with Load disabled it does nothing.
    loadButton->setDefault(true);
    connect(loadButton, &QPushButton::clicked, this, &StartDialog::Load);
    connect(FindControl<QPushButton>(this, StartControl::New), &QPushButton::clicked, this,
            &StartDialog::NewConfig);
    connect(cancelButton, &QPushButton::clicked, this, &StartDialog::CancelStartDlg);
    connect(FindControl<QPushButton>(this, StartControl::Quit), &QPushButton::clicked, this,
            &StartDialog::Quit);
}

void StartDialog::SetupWindow() {
    BaseDialog::SetupWindow();
    loadButton->setEnabled(true);
    // One font, one line each: without this the list measures every name's text.
    configList->setUniformItemSizes(true);
    std::vector<std::string> names = ListConfigNames(options);
    SortNoCase(names);
    for (const std::string& name : names) {
        // Complete before it joins the list: each change to a listed item lays out the
        // whole list again, which made a long file take minutes.
        auto* item = new QListWidgetItem(DecodeText(name));
        item->setData(Qt::UserRole, NameData(name));
        configList->addItem(item);
        ++numConfigs;
    }
    if (numConfigs == 0)
        loadButton->setEnabled(false);
    else
        configList->setCurrentRow(0);
    CenterWindow();
    EnableCancelButton(!flags.startup);
}

void StartDialog::EnableCancelButton(bool enable) {
    cancelButton->setEnabled(enable);
}

void StartDialog::Load() {
    if (!loadButton->isEnabled())
        return;
    const QList<QListWidgetItem*> selected = configList->selectedItems();
    if (selected.isEmpty() || selected.front()->text().isEmpty()) {
        Beep();
        return;
    }
    const std::string name = NameBytes(selected.front()->data(Qt::UserRole));
    if (!LoadConfig(options, ls, name))
        return;
    loadedName = name;
    flags.cancelhit = false;
    ls.newConfigRequested = false;
    QDialog::reject();
}

void StartDialog::NewConfig() {
    ls.newConfigRequested = true;
    // A new configuration at start-up begins empty; later it starts from the selection.
    if (flags.startup)
        ls.DeSelectAll();
    {
        SelectMechDialog dialog(this, options, ls, flags);
        dialog.exec();
    }
    // The selection dialog's OK clears the request; after its Cancel the chooser stays.
    if (!ls.newConfigRequested)
        QDialog::reject();
}

void StartDialog::CancelStartDlg() {
    QDialog::reject();
    flags.cancelhit = true;
    ls.newConfigRequested = false;
}

void StartDialog::NoCancel() {
    if (cancelButton->isEnabled())
        CancelStartDlg();
    else
        Quit();
}

void StartDialog::EvClose() {
    NoCancel();
}

void StartDialog::Quit() {
    EndProcess(kFatalExitStatus);
}

void StartDialog::reject() {
    NoCancel();
}

void StartDialog::closeEvent(QCloseEvent* event) {
    EvClose();
    event->accept();
}

#include "configs/SelectMechDialog.h"

#include "catalogue/LList.h"
#include "configs/ConfigNameLists.h"
#include "configs/SaveDialog.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/gui/DialogTemplate.h"
#include "resources/DialogTemplates.h"
#include "settings/AppFlags.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr QRect kCheckListRect(5, 130, 300, 260);
// Item texts are read back at most this long.
constexpr std::size_t kTextLength = 99;

} // namespace

SelectMechDialog::SelectMechDialog(QWidget* parent, const Options& options, LList& ls,
                                   AppFlags& flags)
    : BaseDialog(parent, kSelectDialogTemplate), options(options), ls(ls), flags(flags),
      groupList(FindControl<QListWidget>(this, SelectControl::GroupList)),
      rxnCheckList(new TCheckList(this, SelectControl::CheckList, kCheckListRect.x(),
                                  kCheckListRect.y(), kCheckListRect.width(),
                                  kCheckListRect.height())) {
    ls.SaveSelections();
    // Placed in pixels, not by the template: named here after its label.
    rxnCheckList->setAccessibleName(QStringLiteral("Reaction"));
    connect(FindControl<QPushButton>(this, SelectControl::Ok), &QPushButton::clicked, this,
            &SelectMechDialog::CmOk);
    connect(FindControl<QPushButton>(this, SelectControl::Cancel), &QPushButton::clicked, this,
            &SelectMechDialog::Cancel);
    connect(FindControl<QPushButton>(this, SelectControl::Save), &QPushButton::clicked, this,
            &SelectMechDialog::Save);
    connect(FindControl<QPushButton>(this, SelectControl::ClearAll), &QPushButton::clicked, this,
            &SelectMechDialog::ClearAll);
    connect(groupList, &QListWidget::currentRowChanged, this,
            [this] { NotifyRxnList(kSelChange); });
    connect(groupList, &QListWidget::itemDoubleClicked, this, [this] { NotifyRxnList(kDblClk); });
    groupList->installEventFilter(this);
}

SelectMechDialog::~SelectMechDialog() {
    // The check list, a child, outlives the items: it lets go of them first.
    rxnCheckList->LoadRxns({});
}

void SelectMechDialog::SetupWindow() {
    BaseDialog::SetupWindow();
    for (const std::string& group : SortedNames(ls.GimmeAllGroupNames())) {
        auto* item = new QListWidgetItem(DecodeText(group), groupList);
        item->setData(Qt::UserRole, NameData(group));
    }
    {
        // Selecting from code is no notification, as with the platform's list box.
        const QSignalBlocker quiet(groupList);
        groupList->setCurrentRow(0);
    }
    LoadRxns();
    CenterWindow();
}

void SelectMechDialog::LoadRxns() {
    // The current item, not the selection: a click makes the row current before Qt
    // updates the selection, and the notification comes in between.
    const QListWidgetItem* current = groupList->currentItem();
    selGroup = current ? NameBytes(current->data(Qt::UserRole)) : std::string();

    std::vector<TCheckListItem> items;
    for (const std::string& name : ListedNames(ls.GimmeAllRxnsInGroup(selGroup))) {
        TCheckListItem& item = items.emplace_back();
        item.SetText(name);
        if (ls.IsChosen(name, selGroup))
            item.Check();
    }
    // The list lets go of the old items before they are released.
    rxnCheckList->LoadRxns({});
    rxnItems = std::move(items);
    rxnCheckList->LoadRxns(rxnItems);
}

void SelectMechDialog::WriteBack() {
    for (const TCheckListItem& item : rxnItems)
        ls.StoreSelection(item.GetText(kTextLength), selGroup, item.IsChecked() ? 1 : 0);
}

void SelectMechDialog::NotifyRxnList(int code) {
    // selGroup is still the group shown before a change of the selected group.
    WriteBack();
    switch (code) {
    case kSelChange:
        LoadRxns();
        break;
    case kDblClk:
        DoubleClick();
        LoadRxns();
        break;
    default:
        break;
    }
}

void SelectMechDialog::DoubleClick() {
    const bool allChecked =
        std::ranges::all_of(rxnItems, [](const TCheckListItem& item) { return item.IsChecked(); });
    for (const TCheckListItem& item : rxnItems)
        ls.StoreSelection(item.GetText(kTextLength), selGroup, allChecked ? 0 : 1);
}

void SelectMechDialog::PreProcessMsg(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Space)
        NotifyRxnList(kDblClk);
}

bool SelectMechDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == groupList) {
        switch (event->type()) {
        case QEvent::KeyPress:
            PreProcessMsg(*static_cast<QKeyEvent*>(event));
            break;
        case QEvent::FocusIn:
            NotifyRxnList(kSetFocus);
            break;
        case QEvent::FocusOut:
            NotifyRxnList(kKillFocus);
            break;
        default:
            break;
        }
    }
    // The group list goes on to handle the event itself.
    return BaseDialog::eventFilter(watched, event);
}

void SelectMechDialog::ClearAll() {
    ls.DeSelectAll();
    LoadRxns();
}

void SelectMechDialog::Save() {
    NotifyRxnList(kSelChange);
    SaveDialog dialog(this, options, ls);
    dialog.exec();
}

void SelectMechDialog::CmOk() {
    flags.cancelhit = false;
    NotifyRxnList(kSelChange);
    if (!ls.AtLeastOneSelection()) {
        ShowMessageBox(nullptr, "You must select at least one reaction.", "Can't Close",
                       MsgIcon::Error);
        return;
    }
    accept();
    ls.newConfigRequested = false;
}

void SelectMechDialog::Cancel() {
    QDialog::reject();
    ls.RetrieveSelections();
    flags.cancelhit = true;
}

void SelectMechDialog::reject() {
    Cancel();
}

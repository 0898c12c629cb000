#pragma once

#include "configs/TCheckList.h"
#include "platform/FixedText.h"
#include "platform/gui/BaseDialog.h"

#include <vector>

struct AppFlags;
class LList;
class Options;
class QEvent;
class QKeyEvent;
class QListWidget;

// "Selection(s)": the reactions to study, chosen group by group. Works on the catalogue's
// chosen flags directly; Cancel restores the snapshot taken at construction.
class SelectMechDialog final : public BaseDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectMechDialog)

public:
    // The group list's notifications, by the platform's list box codes.
    enum Notification { kSelChange = 1, kDblClk = 2, kSetFocus = 4, kKillFocus = 5 };

    SelectMechDialog(QWidget* parent, const Options& options, LList& ls, AppFlags& flags);
    ~SelectMechDialog() override;

    void CmOk();
    void Cancel();
    void Save();
    void ClearAll();
    // Every notification first writes the shown group's states back to the catalogue.
    void NotifyRxnList(int code);

    // Escape and the close box cancel.
    void reject() override;

protected:
    void SetupWindow() override;
    // The group list's key hook and its focus changes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadRxns();
    void WriteBack();
    // Checks the whole shown group, or unchecks it when every reaction is checked.
    void DoubleClick();
    // The space bar in the group list does what a double-click does.
    void PreProcessMsg(const QKeyEvent& event);

    const Options& options;
    LList& ls;
    AppFlags& flags;
    // The items of the group shown; the check list points into them.
    std::vector<TCheckListItem> rxnItems;
    FixedText<50> selGroup;
    QListWidget* groupList;
    TCheckList* rxnCheckList;
};

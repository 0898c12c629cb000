#pragma once

#include "platform/gui/BaseDialog.h"

#include <string>
#include <string_view>

class LList;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "Modify program data": renames reactions, rewrites their details, moves them between
// groups, and resets such changes for this session or back to the built-in table. Every
// way of closing commits the session and writes the edits file.
class ModifyDialog final : public BaseDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModifyDialog)

public:
    ModifyDialog(QWidget* parent, LList& ls);

    // The notification code of a changed selection, the only one the handlers act on.
    static constexpr unsigned kSelChange = 1;

    void LoadRxns();
    void ReloadGroups();
    bool EnableTemplateReset(int all);
    bool EnableSessionReset(int all);

    void GroupBoxNotify();
    void NotifyGroup(unsigned code);
    void NotifyMemberOf(unsigned code);
    void NotifyList(unsigned code);
    void EvTEditChange();
    void Commit();
    void ResetCurrent();
    void ResetAll();
    void EvClose();
    void CloseModify();

    // Qt sends both the Esc key and the close box here.
    void reject() override;

protected:
    void SetupWindow() override;

private:
    // Refuses typed characters that a reaction name may not hold.
    class NameFilter;

    // The stem of the selected reaction and the boxes, as the reset tests take them.
    struct ResetTestTexts {
        std::string stem;
        std::string memberOf;
        std::string name;
        std::string details;
    };

    // Selections are read as the bytes they were filled with.
    std::string Group() const;
    std::string MemberOf() const;
    std::string SelectedReaction() const;
    std::string NameBox() const;
    std::string DetailsBox(std::size_t limit) const;
    ResetTestTexts ReadResetTestTexts() const;

    // The dialog's own changes of the list and the combo boxes notify no handler, as the
    // list and combo boxes of the platform the program came from did not notify them.
    void FillGroups();
    void SelectGroup(QComboBox* combo, std::string_view group);
    void SelectRow(int row);
    int AddEntry(std::string_view name);
    void RemoveSelectedEntry();
    void SetNameBox(std::string_view name);
    // The name into the name box and its details, as listed in the group, into the details box.
    void ShowInBoxes(const std::string& name);

    bool ResetTest(int all);
    void RefreshResetButtons();
    void ShowClash(const std::string& name, const std::string& group);
    void WarnEditsNotWritten();

    LList& ls;
    QLineEdit* nameEdit;
    QPlainTextEdit* detailsEdit;
    QComboBox* groupCombo;
    QComboBox* memberOfCombo;
    QListWidget* rxnListBox;
    QPushButton* closeButton;
    QPushButton* resetButton;
    QPushButton* commitButton;
    QPushButton* resetAllButton;
    QRadioButton* sessionRadio;
    QRadioButton* templateRadio;
    NameFilter* nameFilter;
    bool notifyEdits = true;
    bool groupChanging = false;
};

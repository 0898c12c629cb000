/*
 * Keeps a sorted list of one group's reactions, two group combo boxes and two text boxes in step
 * with an LList, which holds the data and does the renaming, moving and resetting. The user's
 * selections arrive through Qt signals at the Notify handlers, while the dialog's own changes of
 * selection block those signals, so code that moves a selection must also refill the boxes and
 * buttons. Text changes still signal, and notifyEdits and groupChanging hold them off while the
 * boxes are half filled. Names are read from the current selection, so they must be fetched before
 * an entry is removed.
 */
#include "editing/ModifyDialog.h"

#include "catalogue/LList.h"
#include "catalogue/Node.h"
#include "configs/ConfigNameLists.h"
#include "platform/FixedText.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/TextCompare.h"
#include "platform/gui/DialogTemplate.h"
#include "resources/DialogTemplates.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QValidator>

#include <algorithm>
#include <vector>

namespace {

// The lengths read from the boxes, in bytes: as before, one short of what the node's field
// holds, but the whole field for the details the reset buttons compare.
constexpr std::size_t kNameLength = decltype(Node::rxnName)::capacity - 1;
constexpr std::size_t kCommitDetailsLength = decltype(Node::details)::capacity - 1;
constexpr std::size_t kResetTestDetailsLength = decltype(Node::details)::capacity;

// A ";" would split the name in the catalogue's name lists.
bool AllowedInName(QChar c) {
    constexpr std::string_view kMarks = " !#$%&'()*+,-./:<=>?@[]^_{|}";
    // The test for u < 0x80 must come before the narrowing cast: U+0120 cut to one byte is 0x20, a
    // space, and would pass as an allowed mark.
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
           (u > 0 && u < 0x80 && kMarks.find(static_cast<char>(u)) != std::string_view::npos);
}

std::string Cut(std::string text, std::size_t limit) {
    text.resize(CutLength(text, limit));
    return text;
}

} // namespace

// Filters only what was just typed, pasted or dropped: the text around the change stays as
// it was, so a name read from the edits file keeps all its characters while it is edited.
class ModifyDialog::NameFilter final : public QValidator {
public:
    explicit NameFilter(QObject* parent) : QValidator(parent) {}

    // The text the box is about to be given by the dialog itself, taken as it is.
    void Accept(const QString& text) { accepted = text; }

    // Finds the change by comparing the new text with the last accepted one: what lies between
    // their common start and common end was inserted. With "a;b" accepted and ";" typed at the
    // end, head is 3 and tail 0, so only the new ";" is tested and dropped, and pos goes from 4
    // back to 3. A deletion inserts nothing and passes. The answer is Acceptable in either case,
    // because the text has already been put right.
    State validate(QString& input, int& pos) const override {
        const qsizetype shorter = std::min(input.size(), accepted.size());
        qsizetype head = 0;
        while (head < shorter && input[head] == accepted[head])
            ++head;
        // The tail may use only what the head left over. Going from "aa" to "aaa", head is 2 and
        // tail must stay 0; without the limit the same letters would be counted twice and the
        // inserted length would go wrong.
        qsizetype tail = 0;
        while (tail < shorter - head &&
               input[input.size() - 1 - tail] == accepted[accepted.size() - 1 - tail])
            ++tail;
        const QString inserted = input.mid(head, input.size() - head - tail);
        QString kept;
        int refusedBeforeCursor = 0;
        for (qsizetype i = 0; i < inserted.size(); ++i) {
            if (AllowedInName(inserted[i]))
                kept += inserted[i];
            else if (head + i < pos)
                ++refusedBeforeCursor;
        }
        // The cursor moves back by the refused characters that stood before it, so it stays next
        // to the same text.
        if (kept.size() != inserted.size()) {
            input = input.left(head) + kept + input.right(tail);
            pos -= refusedBeforeCursor;
        }
        accepted = input;
        return Acceptable;
    }

private:
    // Mutable because validate is const in QValidator, yet each call compares with the text the
    // call before it left.
    mutable QString accepted;
};

ModifyDialog::ModifyDialog(QWidget* parent, LList& ls)
    : BaseDialog(parent, kModifyDialogTemplate), ls(ls),
      nameEdit(FindControl<QLineEdit>(this, ModifyControl::NameEdit)),
      detailsEdit(FindControl<QPlainTextEdit>(this, ModifyControl::DetailsEdit)),
      groupCombo(FindControl<QComboBox>(this, ModifyControl::GroupCombo)),
      memberOfCombo(FindControl<QComboBox>(this, ModifyControl::MemberOfCombo)),
      rxnListBox(FindControl<QListWidget>(this, ModifyControl::RxnList)),
      closeButton(FindControl<QPushButton>(this, ModifyControl::CloseButton)),
      resetButton(FindControl<QPushButton>(this, ModifyControl::ResetButton)),
      commitButton(FindControl<QPushButton>(this, ModifyControl::CommitButton)),
      resetAllButton(FindControl<QPushButton>(this, ModifyControl::ResetAllButton)),
      sessionRadio(FindControl<QRadioButton>(this, ModifyControl::SessionRadio)),
      templateRadio(FindControl<QRadioButton>(this, ModifyControl::TemplateRadio)),
      nameFilter(new NameFilter(this)) {
    nameEdit->setValidator(nameFilter);
    // The dialog has no default button: Enter presses none of them, and Tab leaves the
    // details box as it leaves every other control.
    for (QPushButton* button : {closeButton, resetButton, commitButton, resetAllButton})
        button->setAutoDefault(false);
    detailsEdit->setTabChangesFocus(true);
    // The list has no horizontal scroll bar: the name box shows a long name whole.
    rxnListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // These two also fire when the dialog itself fills the boxes; EvTEditChange sorts that out by
    // its two flags.
    connect(nameEdit, &QLineEdit::textChanged, this, &ModifyDialog::EvTEditChange);
    connect(detailsEdit, &QPlainTextEdit::textChanged, this, &ModifyDialog::EvTEditChange);
    connect(groupCombo, &QComboBox::currentIndexChanged, this, [this] { NotifyGroup(kSelChange); });
    connect(memberOfCombo, &QComboBox::currentIndexChanged, this,
            [this] { NotifyMemberOf(kSelChange); });
    connect(rxnListBox, &QListWidget::currentRowChanged, this, [this] { NotifyList(kSelChange); });
    connect(commitButton, &QPushButton::clicked, this, &ModifyDialog::Commit);
    connect(resetButton, &QPushButton::clicked, this, &ModifyDialog::ResetCurrent);
    connect(resetAllButton, &QPushButton::clicked, this, &ModifyDialog::ResetAll);
    // The clicked signal comes from the user only, so the setChecked call in SetupWindow does not
    // run the reset tests.
    connect(sessionRadio, &QRadioButton::clicked, this, &ModifyDialog::GroupBoxNotify);
    connect(templateRadio, &QRadioButton::clicked, this, &ModifyDialog::GroupBoxNotify);
    connect(closeButton, &QPushButton::clicked, this, &ModifyDialog::CloseModify);
}

std::string ModifyDialog::Group() const {
    return NameBytes(groupCombo->currentData());
}

std::string ModifyDialog::MemberOf() const {
    return NameBytes(memberOfCombo->currentData());
}

// Gives an empty name when no row is current, as in an empty group.
std::string ModifyDialog::SelectedReaction() const {
    const QListWidgetItem* item = rxnListBox->currentItem();
    return item ? NameBytes(item->data(Qt::UserRole)) : std::string();
}

std::string ModifyDialog::NameBox() const {
    return Cut(EncodeText(nameEdit->text()), kNameLength);
}

// A line break would end the details' line in the edits file and lose the rest of them at
// the next start, so every line break is read as a space. The box gives each one (typed,
// pasted, CR, CR LF or a Unicode separator) as a line feed.
std::string ModifyDialog::DetailsBox(std::size_t limit) const {
    std::string details = EncodeText(detailsEdit->toPlainText());
    std::replace(details.begin(), details.end(), '\n', ' ');
    return Cut(std::move(details), limit);
}

ModifyDialog::ResetTestTexts ModifyDialog::ReadResetTestTexts() const {
    // The stem can be null, and a std::string may not be built from a null pointer, so the tests
    // then get an empty stem.
    const char* stem = ls.ExtGetFilename(SelectedReaction(), Group());
    return {stem ? stem : "", MemberOf(), NameBox(), DetailsBox(kResetTestDetailsLength)};
}

// Refilling loses both selections, and Qt makes the first item added to an empty combo box
// current. Callers therefore follow this with SelectGroup on both boxes.
void ModifyDialog::FillGroups() {
    const std::vector<std::string> groups = SortedNames(ls.GimmeAllGroupNames());
    for (QComboBox* combo : {groupCombo, memberOfCombo}) {
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (const std::string& group : groups)
            combo->addItem(DecodeText(group), NameData(group));
    }
}

void ModifyDialog::SelectGroup(QComboBox* combo, std::string_view group) {
    const QSignalBlocker blocker(combo);
    // A group that is not in the box gives index -1, which leaves the box with no selection.
    combo->setCurrentIndex(combo->findData(NameData(group)));
}

// NotifyList does not run for this, so the caller has to bring the boxes and buttons up to date.
// Row 0 of an empty list selects nothing.
void ModifyDialog::SelectRow(int row) {
    const QSignalBlocker blocker(rxnListBox);
    rxnListBox->setCurrentRow(row);
}

// Into its place in the sorted list, after the entries that sort equal to it.
int ModifyDialog::AddEntry(std::string_view name) {
    int row = 0;
    while (row < rxnListBox->count() &&
           CompareTextNoCase(NameBytes(rxnListBox->item(row)->data(Qt::UserRole)), name) <= 0)
        ++row;
    auto* item = new QListWidgetItem(DecodeText(name));
    item->setData(Qt::UserRole, NameData(name));
    const QSignalBlocker blocker(rxnListBox);
    rxnListBox->insertItem(row, item);
    return row;
}

void ModifyDialog::RemoveSelectedEntry() {
    const QSignalBlocker blocker(rxnListBox);
    // takeItem hands the item over to the caller, so it must be deleted here; with no current row
    // it gives null, which delete ignores. Qt may make a neighbour current without a signal, so
    // callers choose the row anew.
    delete rxnListBox->takeItem(rxnListBox->currentRow());
}

void ModifyDialog::SetNameBox(std::string_view name) {
    const QString text = DecodeText(name);
    // The filter must know the text before setText runs it through validate. Otherwise a stored
    // name holding a refused character would be taken for typed text and lose that character.
    nameFilter->Accept(text);
    nameEdit->setText(text);
}

// The details are looked up in the group of the group box, not the "member of" box, so that
// selection must already be right.
void ModifyDialog::ShowInBoxes(const std::string& name) {
    SetNameBox(name);
    detailsEdit->setPlainText(DecodeText(ls.GetDetailsViaRxnName(name, Group())));
}

bool ModifyDialog::EnableTemplateReset(int all) {
    const ResetTestTexts t = ReadResetTestTexts();
    return all ? ls.ShouldTemplateResetAllBeEnabled(t.stem, t.memberOf, t.name, t.details)
               : ls.ShouldTemplateResetBeEnabled(t.stem, t.memberOf, t.name, t.details);
}

bool ModifyDialog::EnableSessionReset(int all) {
    const ResetTestTexts t = ReadResetTestTexts();
    return all ? ls.ShouldSessionResetAllBeEnabled(t.stem, t.memberOf, t.name, t.details)
               : ls.ExtSessionModifications(t.stem, t.memberOf, t.name, t.details);
}

bool ModifyDialog::ResetTest(int all) {
    return templateRadio->isChecked() ? EnableTemplateReset(all) : EnableSessionReset(all);
}

// The tests read the list, both combo boxes and the text boxes, so this belongs after the last of
// them has been changed.
void ModifyDialog::RefreshResetButtons() {
    resetButton->setEnabled(ResetTest(0));
    resetAllButton->setEnabled(ResetTest(1));
}

void ModifyDialog::SetupWindow() {
    BaseDialog::SetupWindow();
    FillGroups();
    const std::string group = ls.GimmeCurrGroupName();
    SelectGroup(groupCombo, group);
    SelectGroup(memberOfCombo, group);
    LoadRxns();
    const std::string current = ls.GimmeCurrRxnName();
    // LoadRxns has selected the first row, and that stays when the current reaction is not in the
    // list.
    for (int row = 0; row < rxnListBox->count(); ++row)
        if (NameBytes(rxnListBox->item(row)->data(Qt::UserRole)) == current) {
            SelectRow(row);
            break;
        }
    ShowInBoxes(SelectedReaction());
    sessionRadio->setChecked(true);
    // Filling the boxes above has run the reset tests and may have enabled these buttons, so they
    // are switched off last.
    resetButton->setEnabled(false);
    resetAllButton->setEnabled(false);
}

void ModifyDialog::LoadRxns() {
    const std::vector<std::string> names = SortedNames(ls.GimmeAllRxnsInGroupWExt(Group()));
    {
        // Clearing drops the current row, which would otherwise call NotifyList while the list is
        // being rebuilt.
        const QSignalBlocker blocker(rxnListBox);
        rxnListBox->clear();
        for (const std::string& name : names) {
            auto* item = new QListWidgetItem(DecodeText(name), rxnListBox);
            item->setData(Qt::UserRole, NameData(name));
        }
    }
    SelectRow(0);
    ShowInBoxes(SelectedReaction());
    RefreshResetButtons();
}

void ModifyDialog::ReloadGroups() {
    // Read before FillGroups, which clears the box it comes from. Both boxes end on this group.
    const std::string group = Group();
    FillGroups();
    SelectGroup(groupCombo, group);
    SelectGroup(memberOfCombo, group);
}

void ModifyDialog::NotifyList(unsigned code) {
    if (code != kSelChange)
        return;
    // With no reaction to show, only resetting everything can still make sense, and the boxes are
    // emptied.
    if (rxnListBox->count() == 0) {
        resetButton->setEnabled(false);
        resetAllButton->setEnabled(ResetTest(1));
        SetNameBox("");
        detailsEdit->clear();
        return;
    }
    // The name and the details are set one after the other. Without the flag, the first change
    // would run the button tests on a new name beside the old details and the old "member of"
    // group.
    notifyEdits = false;
    ShowInBoxes(SelectedReaction());
    SelectGroup(memberOfCombo, Group());
    notifyEdits = true;
    RefreshResetButtons();
}

void ModifyDialog::NotifyGroup(unsigned code) {
    if (code != kSelChange)
        return;
    // A flag of its own is needed because NotifyList sets notifyEdits back to true before this
    // method is done. LoadRxns runs while "member of" still shows the former group, so NotifyList
    // refreshes the buttons once that is corrected, and the closing EvTEditChange settles the
    // Commit button.
    groupChanging = true;
    LoadRxns();
    SelectGroup(memberOfCombo, Group());
    NotifyList(kSelChange);
    groupChanging = false;
    EvTEditChange();
}

void ModifyDialog::NotifyMemberOf(unsigned code) {
    if (code == kSelChange)
        RefreshResetButtons();
}

void ModifyDialog::EvTEditChange() {
    if (!notifyEdits || groupChanging)
        return;
    commitButton->setEnabled(!nameEdit->text().isEmpty() && !detailsEdit->toPlainText().isEmpty());
    RefreshResetButtons();
}

void ModifyDialog::GroupBoxNotify() {
    RefreshResetButtons();
}

void ModifyDialog::Commit() {
    // Everything is read up front: the steps below remove the selected entry and change the boxes
    // these values come from.
    const std::string newName = NameBox();
    const std::string newDetails = DetailsBox(kCommitDetailsLength);
    const std::string newGroup = MemberOf();
    const std::string selected = SelectedReaction();
    const std::string group = Group();
    const char* stem = ls.ExtGetFilename(selected, group);
    // Commit is disabled while a box is empty; half a session edit would list the reaction
    // under an empty name.
    if (stem == nullptr || newName.empty() || newDetails.empty())
        return;
    if (ls.SameNameAndGroupDup(stem, newName, newGroup)) {
        ShowMessageBox(this, "Name conflicts with current member of group.", "Operation cancelled",
                       MsgIcon::Information);
        return;
    }
    if (!ls.WriteOutExts(selected, group, newName, newGroup, newDetails))
        return;
    // The entry still shows the old name. If the reaction stays in the group it comes back at its
    // new sorted place, and the boxes already hold what was committed.
    RemoveSelectedEntry();
    if (SameText(newGroup, group)) {
        SelectRow(AddEntry(newName));
    } else {
        // The reaction has left the shown group, so the first remaining entry is shown instead and
        // "member of" returns to the group on display.
        SelectRow(0);
        SelectGroup(memberOfCombo, group);
        ShowInBoxes(SelectedReaction());
    }
    RefreshResetButtons();
}

void ModifyDialog::ShowClash(const std::string& name, const std::string& group) {
    ShowMessageBox(this,
                   "Cannot reset data to: Reaction = " + name + " and Group = " + group +
                       " because this will conflict with current data in that group.",
                   "Error:  Potential duplicate value", MsgIcon::Information);
}

// Both branches end with the stem of the reset reaction or return early with the list untouched.
// The rest then looks up by that stem where the reaction now belongs.
void ModifyDialog::ResetCurrent() {
    const std::string name = SelectedReaction();
    const std::string group = Group();
    std::string clashName;
    std::string clashGroup;
    std::string stem;
    if (templateRadio->isChecked()) {
        const char* reset = ls.ReLoadSingle(name, group, clashName, clashGroup);
        if (reset == nullptr) {
            // The clash texts are filled only when the reaction was found and clashes.
            if (!clashName.empty() || !clashGroup.empty())
                ShowClash(clashName, clashGroup);
            return;
        }
        stem = reset;
        // A failed write only warns, since the reset has already been made in memory and the list
        // must still follow it.
        if (!ls.EraseFileNameEntries(stem))
            WarnEditsNotWritten();
        ReloadGroups();
    } else {
        const LList::WipeResult wiped = ls.WipeCurrentExt(name, group, clashName, clashGroup);
        if (wiped.outcome == LList::WipeResult::NotFound)
            return;
        if (wiped.outcome == LList::WipeResult::Clashes) {
            ShowClash(clashName, clashGroup);
            return;
        }
        stem = wiped.stem;
    }

    // Looked up by stem because the reset can change both the name and the group, so the values
    // read at the start may no longer find the reaction.
    const std::string rxnGroup = ls.GimmeRxnsGroup(stem);
    const std::string rxnName = ls.GimmeRxnName(stem);
    RemoveSelectedEntry();
    if (SameText(rxnGroup, group)) {
        SelectRow(AddEntry(rxnName));
        ShowInBoxes(rxnName);
        SelectGroup(memberOfCombo, rxnGroup);
        resetButton->setEnabled(false);
    } else {
        ShowMessageBox(this, "Reaction reset to " + rxnName + " and is now a member of " + rxnGroup,
                       "Reaction reset and moved", MsgIcon::Information);
        SelectRow(0);
    }
    // SelectRow is silent, so the boxes and reset buttons are brought in line with the selected
    // row here.
    NotifyList(kSelChange);
}

void ModifyDialog::ResetAll() {
    if (!templateRadio->isChecked()) {
        // Any answer but Yes leaves everything as it is.
        if (ShowMessageBox(this, "Reset all changes made during this session?",
                           "Reset All Session Changes", MsgIcon::Question,
                           MsgButtons::YesNo) != MsgAnswer::Yes)
            return;
        ls.WipeAllExt();
        SelectRow(0);
        LoadRxns();
        NotifyList(kSelChange);
        return;
    }
    if (ShowMessageBox(this,
                       "Reload all reaction Group, Name, and Detail information from original "
                       "template?",
                       "Reset All Changes", MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    ls.ReLoad();
    if (!ls.DeleteKvr32Ext())
        WarnEditsNotWritten();
    LoadRxns();
    NotifyList(kSelChange);
    // Comes last and keeps the selected group, since the reload can change which groups there are.
    ReloadGroups();
}

// The edits hold in memory either way; the student learns that they will not come back.
void ModifyDialog::WarnEditsNotWritten() {
    ShowMessageBox(this,
                   "Could not write the changes to " + std::string(kEditsFileName) +
                       ".  They apply until the program ends.",
                   "Error", MsgIcon::Warning);
}

void ModifyDialog::CloseModify() {
    if (!ls.WriteChangesToKvr32Ext())
        WarnEditsNotWritten();
    // Calls done rather than reject, because reject is overridden to come back here and would
    // recurse. The dialog closes even when the write failed.
    done(QDialog::Rejected);
}

void ModifyDialog::EvClose() {
    CloseModify();
}

void ModifyDialog::reject() {
    EvClose();
}

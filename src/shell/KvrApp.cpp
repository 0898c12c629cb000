/*
 * Turns command numbers into actions on the reaction list, the page, the toolbar and the study
 * log. Menu items, keys, and the requests of the page and the frame arrive at Command, which runs
 * the handler from the command table or passes the number on to the page, then refreshes the grade
 * texts. Handlers that change the reaction go through RefreshCurrentRxn or OpenRxn, which set
 * currentStem and currentFrame before the mechanism is opened. Studying due reactions narrows the
 * chosen list while studySet keeps the full set and dueLeft what remains. InitMainWindow fills the
 * menus and toolbar, so it belongs before Run.
 */
#include "shell/KvrApp.h"

#include "catalogue/LList.h"
#include "configs/DeleteDialog.h"
#include "configs/SaveDialog.h"
#include "configs/SelectMechDialog.h"
#include "configs/StartDialog.h"
#include "editing/ModifyDialog.h"
#include "export/AnkiExport.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/gui/Feedback.h"
#include "resources/Art.h"
#include "review/Study.h"
#include "settings/OptDlg.h"
#include "settings/Options.h"
#include "shell/CommandTable.h"
#include "shell/KVRFrameWin.h"
#include "shell/MainDialog.h"
#include "shell/PngPictures.h"
#include "widgets/AboutDialog.h"
#include "widgets/KVRGadgetWindow.h"
#include "widgets/KVRStatic.h"
#include "widgets/ProgressDialog.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <functional>
#include <string>

namespace {

constexpr const char* kCaption = KVR_PROGRAM_NAME " version " KVR_VERSION;
// The deck of a list that no configuration names.
constexpr std::string_view kChosenReactionsSet = "Chosen reactions";

// The menu that shows a command; a submenu joins its parent where its first command does.
QMenu* MenuFor(MenuId id, std::map<MenuId, QMenu*>& menus) {
    // Indexing the map adds a null entry for a menu not made yet, so null means "create it now".
    if (QMenu* menu = menus[id])
        return menu;
    // The row is used unchecked, so a command's menu needs a row in Menus(). The recursion climbs
    // until it meets a menu already in the map: for SortByReaction it may create Sort first, and
    // it stops at the drop-down menus, which InitMainWindow has stored beforehand.
    const auto row = std::ranges::find(Menus(), id, &MenuRow::id);
    QMenu* menu = MenuFor(row->parent, menus)->addMenu(QString::fromLatin1(row->text));
    menus[id] = menu;
    return menu;
}

// Gives a command its key. The menu shows the key as the item's shortcut and a screen
// reader reads it as the item's key binding. The key reaches the command even while it is
// disabled, as each handler checks its own precondition: the action takes the key while it
// is enabled and a shortcut of the window while it is not (both at once would be an
// ambiguous key, which neither takes).
void BindKey(QAction* action, char key, QWidget* window, const std::function<void()>& command) {
    const QKeySequence sequence(QChar::fromLatin1(key));
    action->setShortcut(sequence);
    auto* whileDisabled = new QShortcut(sequence, window);
    // The shortcut starts in the opposite state to the action, and the connection below keeps it
    // so at each change. InitMainWindow disables the action before it calls here, so at first the
    // shortcut holds the key.
    whileDisabled->setEnabled(!action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, whileDisabled,
                     [whileDisabled](bool enabled) { whileDisabled->setEnabled(!enabled); });
    QObject::connect(whileDisabled, &QShortcut::activated, window, command);
}

} // namespace

// The order matters: FollowStudyHome creates the Study that ShowPredictProduct reads, and the page
// has to exist before the frame takes it as its central widget, which also makes the frame its
// owner. The call of ShowPredictProduct at the end gives the setting to the page, which was not
// there yet when FollowStudyHome made the same call.
KvrApp::KvrApp(Options& options, LList& ls, Clock clock)
    : options(options), ls(ls), clock(std::move(clock)) {
    FollowStudyHome();
    mainDialog = new MainDialog(options, ls);
    ownedFrame = std::make_unique<KVRFrameWin>(options, QString::fromLatin1(kCaption), mainDialog);
    frame = ownedFrame.get();
    toolbar = new KVRGadgetWindow(options, frame);
    mainDialog->SetCommandSink([this](int id) { Command(id); });
    frame->SetCommandSink([this](int id) { Command(id); });
    toolbar->SetTickHandler([this] { DetTimer(); });
    frame->SetStartupRequest([this] { Command(Cmd::Open); });
    ShowPredictProduct();
}

// Destroying the owned frame and the Study needs their complete types, which the headers included
// here supply.
KvrApp::~KvrApp() = default;

void KvrApp::InitMainWindow() {
    std::map<MenuId, QMenu*> menus;
    for (const MenuRow& row : Menus()) {
        // Submenus wait until MenuFor meets their first command, which fixes their place within
        // the parent.
        if (row.parent != MenuId::MenuBar)
            continue;
        QMenu* menu = frame->menuBar()->addMenu(QString::fromLatin1(row.text));
        // Brings the states up to date just before the menu is seen.
        connect(menu, &QMenu::aboutToShow, this, &KvrApp::UpdateCommandStates);
        menus[row.id] = menu;
    }
    for (const CommandRow& command : Commands()) {
        // Such a command gets no QAction, so Action returns null for it, but Command still finds
        // its row and runs it.
        if (command.menu == MenuId::None)
            continue;
        QMenu* menu = MenuFor(command.menu, menus);
        if (command.separatorBefore)
            menu->addSeparator();
        QAction* action = menu->addAction(QString::fromLatin1(command.text));
        action->setToolTip(QString::fromLatin1(command.hint));
        action->setStatusTip(action->toolTip());
        // Stays disabled until UpdateCommandStates first works out the facts. This has to come
        // before BindKey, which reads the state.
        action->setEnabled(false);
        const int id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { Command(id); });
        actions[id] = action;
        if (command.key != 0)
            BindKey(action, command.key, frame, [this, id] { Command(id); });
        if (command.chord)
            action->setShortcut(QKeySequence(QString::fromLatin1(command.chord)));
        if (command.bitmap != 0)
            action->setIcon(ToolbarIcon(command.bitmap));
    }

    // Dereferenced without a check, so the table has to keep this command in a menu.
    Action(Cmd::PredictProduct)->setCheckable(true);
    ShowPredictProduct();

    // The buttons share the menu's actions, so text, icon and enabled state stay the same in both.
    // at() throws for a number without an action, so a toolbar command also needs a place in a
    // menu.
    for (int id : ToolbarGadgets()) {
        if (id == 0)
            toolbar->AddSeparator();
        else
            toolbar->AddCommandButton(actions.at(id));
    }
    frame->addToolBar(Qt::TopToolBarArea, toolbar);

    const QScreen* screen = QGuiApplication::primaryScreen();
    // A screen 600 pixels high gets the full 585, one of 480 gets the least height, 480. With no
    // screen known the full height is taken.
    const bool tall = !screen || screen->geometry().height() >= KVRFrameWin::kMaxHeight;
    frame->resize(KVRFrameWin::kWidth, tall ? KVRFrameWin::kMaxHeight : KVRFrameWin::kMinHeight);
    QIcon icon(QPixmap::fromImage(ProgramIcon()));
    icon.addPixmap(QPixmap::fromImage(ProgramIcon(16)));
    frame->setWindowIcon(icon);

    // Whenever the program goes idle the enabler is asked again.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &KvrApp::UpdateCommandStates);
}

int KvrApp::Run() {
    frame->show();
    return QApplication::exec();
}

// The grade texts are renewed after each command, because a handler may have changed the reaction,
// its covers or the study log. For a command that runs a modal dialog this happens once the dialog
// has closed.
void KvrApp::Command(int id) {
    if (const CommandRow* row = FindCommand(id))
        (this->*row->handler)();
    else
        mainDialog->EvCommand(id);
    ShowGradeChoices();
}

// Null when the command has no menu item, and for all commands until InitMainWindow has filled the
// map.
QAction* KvrApp::Action(int id) const {
    const auto it = actions.find(id);
    return it == actions.end() ? nullptr : it->second;
}

void KvrApp::UpdateCommandStates() {
    const CommandFacts facts = GadgetButtonsEnabler();
    for (const auto& [id, action] : actions) {
        // Each row names its fact by a pointer to member, so a new rule needs a field in
        // CommandFacts and no change here. The row is found because the ids in `actions` come from
        // the same table.
        const bool enabled = facts.*FindCommand(id)->enabled;
        // A change of state emits enabledChanged, which hands the plain key over between the
        // action and its window shortcut.
        if (action->isEnabled() != enabled)
            action->setEnabled(enabled);
    }
}

CommandFacts KvrApp::GadgetButtonsEnabler() {
    // The rules in their order; a fact that no rule reaches stays true.
    CommandFacts facts;
    // These three are set ahead of the early return, so they hold during start-up too, when
    // grading and undoing are refused.
    facts.pastFirstFrame = currentFrame != 0;
    facts.gradable = CanGrade();
    facts.undoable = !flags.startup && !givenGrades.empty();
    if (flags.startup)
        return facts;
    // Viewing the reaction lifts its cover, then, when predicting, the products' covers.
    facts.reactionCovered = mainDialog->IsReactionCovered() || mainDialog->AreProductsCovered();
    facts.nameCovered = mainDialog->IsNameCovered();
    // Frames count from 0: with 5 frames, frame 3 gives 5 > 4 and a further step is possible,
    // while frame 4 gives 5 > 5 and is the last.
    facts.beforeLastFrame = Frames() > currentFrame + 1;
    // The same limit as in Randomize: three reactions or more.
    facts.enoughToShuffle = ls.NumRxnsSelected() > 2;
    // Is there a chosen reaction besides the current one? The catalogue is left as it
    // was found.
    const bool wasChosen = ls.IsBookmarkValid();
    // The current reaction is taken out of the choice for a moment, so that AtLeastOneSelection
    // answers for the others alone. It is put back only if it was chosen before; otherwise asking
    // for the states would add it to the list.
    ls.DecideCurrent(0);
    facts.othersChosen = ls.AtLeastOneSelection();
    if (wasChosen)
        ls.DecideCurrent(1);
    facts.detailsHidden = !toolbar->GetViewState();
    return facts;
}

int KvrApp::Frames() const {
    return ls.GimmeFrames(currentStem);
}

void KvrApp::ShowReaction(const char* stem) {
    // Frames, OpenMechanism and ViewDetails read currentStem, so this call comes before them
    // whenever the reaction changes.
    currentStem = stem;
    mainDialog->SetGroupNameText(std::string(ls.GimmeRxnsGroup(stem)) + ": " +
                                 ls.GimmeRxnName(stem));
    toolbar->ticker()->SetText(ls.GetDetails(stem));
}

// Opens the mechanism of currentStem at currentFrame; callers set both first. A failure is
// reported and the caller carries on with the rest of the page.
void KvrApp::OpenMechanism() {
    const std::string path = JoinPath(options.avi_path, currentStem.str() + ".avi");
    if (mainDialog->OpenMechanism(path))
        mainDialog->ShowMechanismFrame(currentFrame);
    else
        ShowMessageBox(nullptr, "Could not open AVI file", "Error", MsgIcon::Warning);
}

// Redraws the bookmarked reaction in one of three ways. A plain refresh starts the reaction afresh
// by the settings; modifyRefresh renews only the texts; optionsRefresh applies new settings
// without hiding what was revealed. If the bookmark is not valid, the next chosen reaction is
// opened instead.
void KvrApp::RefreshCurrentRxn() {
    if (!ls.IsBookmarkValid()) {
        OpenNextRxn();
        return;
    }
    ShowReaction(ls.GimmeRxnFileName());

    if (modifyRefresh || optionsRefresh) {
        // Back from a dialog: what the student has revealed stays revealed.
        toolbar->ViewDetails(options.showDetails || toolbar->GetViewState());
        // A setting can add a reveal here but not take one away: the details stay open if either
        // the setting or the present view shows them.
        if (options.showGroupAndName) {
            mainDialog->ShowName(true);
        } else if (mainDialog->IsNameCovered()) {
            mainDialog->ShowName(false);
        } else {
            // The setting is off but the student had uncovered the name, so it is shown again and
            // then lifted by the same call that ViewName uses.
            mainDialog->ShowName(true);
            mainDialog->NameButton();
        }
    } else {
        toolbar->ViewDetails(options.showDetails);
        mainDialog->ShowName(options.showGroupAndName);
    }
    // After an edit the mechanism, its frame and the drawing stay as they are.
    if (modifyRefresh)
        return;

    // Skipped only after an options change with the mechanism setting off, which leaves the
    // student on the frame reached. In the other cases the mechanism is reopened from frame 0, and
    // goes on to its last frame if the setting asks for it.
    if (!(optionsRefresh && !options.showMechanism)) {
        currentFrame = 0;
        mainDialog->CloseMechanism();
        OpenMechanism();
        if (options.showMechanism)
            ShowWholeMechanism();
    }
    // Stays false for a plain refresh, where the covers still belong to the previous state of the
    // page and only the setting counts.
    const bool revealed = optionsRefresh && !mainDialog->IsReactionCovered();
    ShowDrawingAndNumber(options.showReaction || revealed);
}

void KvrApp::OpenNextRxn() {
    OpenRxn(Direction::Next);
}
void KvrApp::OpenPrevRxn() {
    OpenRxn(Direction::Previous);
}

// Frame 0 is set and the old mechanism closed before the new stem is taken, since OpenMechanism
// shows currentFrame of currentStem. Unlike RefreshCurrentRxn, nothing revealed on the previous
// reaction carries over.
void KvrApp::OpenRxn(Direction direction) {
    currentFrame = 0;
    mainDialog->CloseMechanism();
    ShowReaction(direction == Direction::Next ? ls.GimmeNextSelectedRxn()
                                              : ls.GimmePrevSelectedRxn());
    OpenMechanism();
    toolbar->ViewDetails(options.showDetails);
    mainDialog->ShowName(options.showGroupAndName);
    if (options.showMechanism)
        ShowWholeMechanism();
    ShowDrawingAndNumber(options.showReaction);
}

void KvrApp::ShowDrawingAndNumber(bool revealed) {
    // The colour setting matters only for a revealed drawing. The mode is set before the calls
    // below, which build the page from it.
    mainDialog->SetPaintMode(revealed ? options.showRxnInColor : MainDialog::kCovered);
    mainDialog->MakeButton();
    mainDialog->CmLoadFromMemoryDC();
    mainDialog->SetNumber();
}

void KvrApp::Sort(void (LList::*sort)(bool), bool ascending, const char* message) {
    {
        // The inner scope ends the busy cursor before the message box waits for an answer.
        BusyCursor busy;
        (ls.*sort)(ascending);
        RefreshCurrentRxn();
    }
    ShowMessageBox(nullptr, message, "Notice", MsgIcon::Information);
}

void KvrApp::RxnSortAZ() {
    Sort(&LList::SortByReaction, true,
         "List of reactions has been sorted, ascending by reaction name.");
}
void KvrApp::RxnSortZA() {
    Sort(&LList::SortByReaction, false,
         "List of reactions has been sorted, descending by reaction name.");
}
void KvrApp::GrpSortAZ() {
    Sort(&LList::SortByGroup, true, "List of reactions has been sorted, ascending by group name.");
}
void KvrApp::GrpSortZA() {
    Sort(&LList::SortByGroup, false,
         "List of reactions has been sorted, descending by group name.");
}

void KvrApp::Randomize() {
    // Checked here as well as in the enable rules, because BindKey lets the key through while the
    // item is disabled. Two reactions are refused, three are shuffled.
    if (ls.NumRxnsSelected() < 3) {
        ShowMessageBox(nullptr, "It is impossible to randomize less than three reactions.",
                       "Logic Error", MsgIcon::Error);
        return;
    }
    {
        BusyCursor busy;
        ls.Randomize();
        OpenNextRxn();
    }
    ShowMessageBox(nullptr, "List has been shuffled.", "Notice", MsgIcon::Information);
}

void KvrApp::RemoveRxn() {
    // The reaction is unchosen first, so that the test below asks whether others are left. If
    // there are none, it is chosen again, and this command cannot empty the list.
    const Node* node = ls.DecideCurrent(0);
    const std::string text =
        "Reaction:  " + node->rxnName.str() + " has been removed from the current list.";
    if (ls.AtLeastOneSelection()) {
        ShowMessageBox(nullptr, text, "Notice", MsgIcon::Information);
        OpenNextRxn();
    } else {
        ShowMessageBox(nullptr, "You can't remove any more reactions.  This is the last one.",
                       "Notice", MsgIcon::Error);
        ls.DecideCurrent(1);
    }
}

// The reveals and steps are spoken as the student asks for them, not as a reaction opens
// with the parts the settings show.
void KvrApp::ViewRxn() {
    mainDialog->RxnButton();
    mainDialog->AnnouncePart(MainDialog::Part::Drawing);
}
void KvrApp::ViewName() {
    mainDialog->NameButton();
    mainDialog->AnnouncePart(MainDialog::Part::Name);
}
void KvrApp::ViewDetails() {
    toolbar->ViewDetails(true);
    mainDialog->Announce(QStringLiteral("Details: ") + DecodeText(ls.GetDetails(currentStem)));
}

void KvrApp::ShowFrame() {
    mainDialog->ShowMechanismFrame(currentFrame);
}

void KvrApp::NextStep() {
    // Steps first and takes the step back if it passed the end: with 5 frames, frame 4 becomes 5,
    // 5 > 5 fails, and it returns to 4. The frame is announced either way, so a press at the end
    // is still answered.
    ++currentFrame;
    if (Frames() > currentFrame)
        ShowFrame();
    else
        --currentFrame;
    mainDialog->AnnouncePart(MainDialog::Part::Mechanism);
}

void KvrApp::PreviousStep() {
    // The guard keeps the unsigned frame number from wrapping at 0; there the first frame is just
    // shown and announced again.
    if (currentFrame > 0)
        --currentFrame;
    ShowFrame();
    mainDialog->AnnouncePart(MainDialog::Part::Mechanism);
}

void KvrApp::ShowWholeMechanism() {
    // A count of 0 would give frame -1; stay on the first frame then.
    currentFrame = static_cast<unsigned short>(std::max(Frames() - 1, 0));
    ShowFrame();
}

void KvrApp::ViewAll() {
    ShowWholeMechanism();
    mainDialog->AnnouncePart(MainDialog::Part::Mechanism);
}

void KvrApp::HideAll() {
    currentFrame = 0;
    ShowFrame();
    mainDialog->AnnouncePart(MainDialog::Part::Mechanism);
}

void KvrApp::AviResize() {
    // The mechanism area loses what the window lacks of its greatest height.
    const int shortfall = KVRFrameWin::kMaxHeight - frame->frameGeometry().height();
    // A window of full height, 585, gives 0 and one of 500 gives 85. The clamp keeps the loss
    // between 0 and 105, even if the window manager reports a height outside the limits.
    mainDialog->FitMechanismArea(
        std::clamp(shortfall, 0, KVRFrameWin::kMaxHeight - KVRFrameWin::kMinHeight));
}

void KvrApp::HelpTopics() {
    frame->HelpTopics();
}

void KvrApp::StartDlg() {
    {
        // The loaded name is read while the dialog still exists; the dialog is gone before the
        // page is redrawn.
        StartDialog dialog(frame, options, ls, flags);
        dialog.exec();
        if (!flags.cancelhit)
            setName = dialog.LoadedName();
    }
    // The first reaction starts hidden until the automatic display reveals it.
    if (flags.startup)
        mainDialog->CoverReactionAndName();
    if (!flags.cancelhit) {
        // The list is a new one, so the set kept for studying due reactions no longer applies;
        // StudyDueRxns takes a fresh one from the new choice.
        studySet.reset();
        studyingDue = false;
        RefreshCurrentRxn();
    }
    ls.newConfigRequested = false;
    flags.startup = false;
    // The dialogs share this flag, so it is cleared after use; left set, it would make the next
    // dialog look cancelled.
    flags.cancelhit = false;
    // Keys and a screen reader start on the card.
    mainDialog->setFocus();
}

void KvrApp::SelectionDialog() {
    {
        SelectMechDialog dialog(frame, options, ls, flags);
        dialog.exec();
    }
    if (!flags.cancelhit) {
        studySet.reset();
        // A list picked by hand is no saved configuration, so an export names its deck "Chosen
        // reactions" until the list is saved or another one loaded.
        setName.clear();
        studyingDue = false;
        RefreshCurrentRxn();
    }
    flags.cancelhit = false;
}

void KvrApp::SaveDlg() {
    SaveDialog dialog(frame, options, ls);
    dialog.exec();
    // An empty name means nothing was saved, and the list keeps the name it had.
    if (!dialog.SavedName().empty())
        setName = dialog.SavedName();
}

void KvrApp::DelDlg() {
    DeleteDialog dialog(frame, options);
    dialog.exec();
}

void KvrApp::AnkiExportDlg() {
    // Qt's own dialog on every desktop: it adds the suffix before it asks about replacing
    // a file.
    QFileDialog dialog(frame, QStringLiteral("Export to Anki"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Anki deck packages (*.apkg)"));
    dialog.setDefaultSuffix(QStringLiteral("apkg"));
    const std::string deck = setName.empty() ? std::string(kChosenReactionsSet) : setName;
    dialog.setDirectory(QDir::home());
    // A slash would split the suggested file name into folders. A set called "A/B" is offered as
    // "A-B.apkg", while the deck itself keeps the name "A/B".
    dialog.selectFile(DecodeText(deck).replace(QLatin1Char('/'), QLatin1Char('-')) +
                      QStringLiteral(".apkg"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string path = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    // The due list stands in for the set it was drawn from.
    const std::vector<std::string> stems = studySet ? *studySet : ChosenStems(ls);
    // Declared outside the scope below so that the result outlives the busy cursor and can be
    // reported after it.
    AnkiExportOutcome outcome;
    {
        BusyCursor busy;
        PngPictures pictures;
        outcome = ExportAnkiPackage(options, ls, stems, deck, pictures, path);
    }
    if (outcome.written)
        ShowMessageBox(nullptr, "The deck is written to " + path + ".", "Export to Anki",
                       MsgIcon::Information);
    else
        ShowMessageBox(nullptr, outcome.reason + ".", "Export to Anki", MsgIcon::Error);
}

void KvrApp::ModDlg() {
    {
        ModifyDialog dialog(frame, ls);
        dialog.exec();
    }
    // Raised only around the refresh, which runs however the dialog was closed.
    modifyRefresh = true;
    RefreshCurrentRxn();
    modifyRefresh = false;
}

void KvrApp::LoadOptDlg() {
    {
        OptDlg dialog(frame, options, flags);
        dialog.exec();
    }
    // These three steps run after a cancel too; only the redraw of the reaction depends on
    // cancelhit.
    toolbar->ticker()->SetSpeed(options.detspeed);
    mainDialog->RefreshCheckboxes();
    FollowStudyHome();
    if (!flags.cancelhit) {
        optionsRefresh = true;
        RefreshCurrentRxn();
        optionsRefresh = false;
    }
    flags.cancelhit = false;
}

void KvrApp::FollowStudyHome() {
    // With the home unchanged the Study stays, and with it the grades that can still be undone.
    if (study && options.kvr_path.str() == studyHome)
        return;
    studyHome = options.kvr_path.str();
    study = std::make_unique<Study>(studyHome, ls, clock);
    ShowPredictProduct();
    // The grades given were written to the other home's log.
    givenGrades.clear();
}

void KvrApp::ShowPredictProduct() {
    const bool on = study->Settings().predictProduct;
    // The page and the menu item are each checked, as the constructor calls this before they
    // exist.
    if (mainDialog)
        mainDialog->SetPredictProduct(on);
    if (QAction* action = Action(Cmd::PredictProduct))
        action->setChecked(on);
}

void KvrApp::TogglePredictProduct() {
    // The change is made on a copy and handed to ChangeSettings. Qt flips the mark of a checkable
    // item as it is triggered, so the call at the end is needed to set the mark back if writing
    // failed.
    StudySettings changed = study->Settings();
    changed.predictProduct = !changed.predictProduct;
    if (!study->ChangeSettings(changed))
        ShowMessageBox(nullptr, "The study settings could not be written to kalv_study.ini.",
                       "Study settings", MsgIcon::Error);
    // The item shows the setting kept, also where it could not be changed.
    ShowPredictProduct();
}

// A grade counts only once the answer is in view: name, drawing and products must all be
// uncovered.
bool KvrApp::CanGrade() const {
    return !flags.startup && ls.IsBookmarkValid() && !mainDialog->IsNameCovered() &&
           !mainDialog->IsReactionCovered() && !mainDialog->AreProductsCovered();
}

void KvrApp::GradeCurrent(Grade grade) {
    if (!CanGrade())
        return;
    // A copy, because OpenNextRxn at the end replaces currentStem.
    const std::string stem = currentStem.str();
    const std::optional<Card> card = study->Record(stem, grade);
    if (!card) {
        // The reaction stays, so that grading it again tries the file again.
        ShowMessageBox(nullptr,
                       "The review could not be written to kalv_review.log and was not "
                       "counted.",
                       "Review log", MsgIcon::Error);
        return;
    }
    // Worked out before the stem is erased from dueLeft. A second grade for the same reaction
    // finds it gone and is marked false, so undoing that one does not put it back in the due list.
    const bool ofDueList = studyingDue && std::ranges::find(dueLeft, stem) != dueLeft.end();
    // Frame and details are noted now for UndoGrade, as OpenNextRxn resets both.
    givenGrades.push_back({stem, grade, currentFrame, toolbar->GetViewState(), ofDueList});
    // The next reaction is on the page by now; the line names the graded one.
    QString line = DecodeText(ls.GimmeRxnName(stem)) + QStringLiteral(" \u2014 ") +
                   QString::fromStdString(GradeFeedback(grade, *card));
    if (ofDueList) {
        // Those the student removed from the list count as done.
        const std::vector<std::string> chosen = ChosenStems(ls);
        // With A, B and C left, grading A after B was removed from the list leaves only C.
        std::erase_if(dueLeft, [&](const std::string& left) {
            return left == stem || std::ranges::find(chosen, left) == chosen.end();
        });
        if (dueLeft.empty()) {
            line += QStringLiteral(". ") + QString::fromStdString(DueListDone());
            studyingDue = false;
            // Back to the loaded set, open at its first reaction.
            ls.ChooseInOrder(*studySet);
            // With the bookmark at the tail, the OpenNextRxn below comes round to the first
            // reaction of the restored set.
            ls.bookmark = ls.tail;
        }
    }
    mainDialog->SetStudyLine(line);
    OpenNextRxn();
}

std::string KvrApp::DueListDone() const {
    // The log is asked again, since reactions may have fallen due while the list was studied.
    // studySet must hold a value here, as it does while a due list is studied.
    const DueList due = study->Due(*studySet);
    if (!due.stems.empty()) {
        return "All due reactions studied; " + std::to_string(due.stems.size()) +
               " more due now (Review > Study due reactions).";
    }
    // The set holds what the due list held, so one of it falls due next.
    return "All due reactions studied; the next is due on " +
           ShownTime(*due.nextDue).toStdString() + ".";
}

void KvrApp::GradeAgain() {
    GradeCurrent(Grade::Again);
}
void KvrApp::GradeHard() {
    GradeCurrent(Grade::Hard);
}
void KvrApp::GradeGood() {
    GradeCurrent(Grade::Good);
}
void KvrApp::GradeEasy() {
    GradeCurrent(Grade::Easy);
}

void KvrApp::UndoGrade() {
    if (flags.startup || givenGrades.empty())
        return;
    // Copied, as the entry is popped before its fields are used. It is popped only after the log
    // has been written, so a failed undo can be tried again.
    const GivenGrade given = givenGrades.back();
    if (!study->Undo(given.stem)) {
        ShowMessageBox(nullptr,
                       "The grade could not be taken back: kalv_review.log could not be "
                       "written.",
                       "Review log", MsgIcon::Error);
        return;
    }
    givenGrades.pop_back();
    if (given.ofDueList && studyingDue)
        dueLeft.push_back(given.stem);
    // The reaction again, uncovered as it was graded; a reaction since removed from the
    // list joins it again.
    const ReactionRange reactions = ls.Reactions();
    const auto node = std::ranges::find_if(
        reactions, [&](const Node& reaction) { return reaction.fileName.str() == given.stem; });
    // The grade is already taken back at this point; without the reaction in the catalogue there
    // is no page to return to.
    if (node == reactions.end())
        return;
    // Chosen before the refresh, which would otherwise find the bookmark not valid and open the
    // next reaction.
    node->chosen = 1;
    ls.bookmark = &*node;
    RefreshCurrentRxn();
    mainDialog->NameButton();
    mainDialog->RxnButton();
    // With the products to predict, a second lift shows them, as they were when graded.
    if (mainDialog->AreProductsCovered())
        mainDialog->RxnButton();
    // The noted frame is held within the mechanism: frame 4 noted with only 3 frames now gives
    // frame 2, and with none gives 0. It comes after the refresh, which sets its own frame.
    currentFrame =
        static_cast<unsigned short>(std::min<int>(given.frame, std::max(Frames() - 1, 0)));
    ShowFrame();
    toolbar->ViewDetails(given.details);
    mainDialog->SetStudyLine(DecodeText(ls.GimmeRxnName(given.stem)) +
                             QStringLiteral(" \u2014 the grade %1 is taken back")
                                 .arg(QLatin1String(GradeName(given.grade))));
}

// Puts the wait that each grade would bring into the grade items and onto the page. When grading
// is not possible, the items return to their plain texts and the page gets an empty line.
void KvrApp::ShowGradeChoices() {
    constexpr int kGradeCommands[] = {Cmd::GradeAgain, Cmd::GradeHard, Cmd::GradeGood,
                                      Cmd::GradeEasy};
    const bool gradable = CanGrade();
    std::array<Card, 4> cards{};
    if (gradable)
        cards = study->WhatEachGradeGives(currentStem.view());
    QStringList choices;
    // The index ties three orders together: the commands above, the cards from WhatEachGradeGives,
    // and the Grade values, which start at 1 for the first card.
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const CommandRow& row = *FindCommand(kGradeCommands[i]);
        QString text = QString::fromLatin1(row.text);
        if (gradable) {
            const QString wait = QString::fromStdString(ShortWait(cards[i]));
            text += QStringLiteral(": ") + wait;
            choices.append(QLatin1String(GradeName(static_cast<Grade>(i + 1))) + QLatin1Char(' ') +
                           wait);
        }
        if (QAction* action = Action(row.id); action && action->text() != text)
            action->setText(text);
    }
    mainDialog->SetGradeChoices(choices.join(QStringLiteral(" \u00b7 ")));
}

void KvrApp::StudyDueRxns() {
    if (flags.startup)
        return;
    // Taken once, before ChooseInOrder narrows the list to what is due. A later call therefore
    // looks through the whole set again and not through the last due list.
    if (!studySet)
        studySet = ChosenStems(ls);
    const DueList due = study->Due(*studySet);
    if (due.stems.empty()) {
        std::string text = "No reactions are chosen to study.";
        // Without a next due time there is nothing to wait for, and the text about no chosen
        // reactions stands.
        if (due.nextDue) {
            text = due.newUsedUp ? "No reaction is due now, and today's new reactions are used "
                                   "up (" +
                                       std::to_string(study->Settings().newPerDay) +
                                       " a day; Review > Progress... sets how many)."
                                 : std::string("No reaction is due now, and the set has no new "
                                               "reactions left to learn.");
            text += " The next one is due on " + ShownTime(*due.nextDue).toStdString() + ".";
        }
        ShowMessageBox(nullptr, text, "Notice", MsgIcon::Information);
        return;
    }
    {
        BusyCursor busy;
        ls.ChooseInOrder(due.stems);
        // As after loading a configuration: the list opens at its first reaction.
        ls.bookmark = ls.tail;
        OpenNextRxn();
    }
    // Set only after the list is in place; a call that finds nothing due returns earlier and
    // leaves the current list and its due state alone.
    studyingDue = true;
    dueLeft = due.stems;
    const auto count = static_cast<int>(due.stems.size());
    mainDialog->SetStudyLine(count == 1 ? QStringLiteral("1 reaction to study now")
                                        : QStringLiteral("%1 reactions to study now").arg(count));
}

void KvrApp::ProgressDlg() {
    ProgressDialog dialog(frame, *study, ls);
    dialog.exec();
}

void KvrApp::CmAbout() {
    AboutDialog dialog(frame);
    dialog.exec();
}

void KvrApp::CmExit() {
    // Closing the frame goes through its closeEvent, which also closes the help window once the
    // close is accepted.
    frame->close();
}

void KvrApp::DetTimer() {
    toolbar->ticker()->PaintText();
}

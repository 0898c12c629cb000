#pragma once

#include "platform/FixedText.h"
#include "review/ReviewTime.h"
#include "settings/AppFlags.h"
#include "shell/CommandTable.h"

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class KVRFrameWin;
class KVRGadgetWindow;
class LList;
class MainDialog;
class Options;
class QAction;
class Study;
enum class Grade : std::uint8_t;

// The application: owns the main window, routes every command to its handler, decides
// which commands are enabled and loads reactions into the page.
class KvrApp final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KvrApp)

public:
    // The study's reviews are stamped with the times `clock` gives.
    KvrApp(Options& options, LList& ls, Clock clock = SystemNow);
    ~KvrApp() override;

    // Menu, keys, size, icon and toolbar of the main window.
    void InitMainWindow();
    // Shows the main window and runs the event loop; the loop's result.
    int Run();

    // The command routing: menu items, keys, toolbar buttons and the windows' own commands.
    void Command(int id);
    // Sets every command from its fact; run when a menu opens and when the program idles.
    void UpdateCommandStates();
    QAction* Action(int id) const;

    void RefreshCurrentRxn();
    void OpenNextRxn();
    void OpenPrevRxn();
    void RxnSortAZ();
    void RxnSortZA();
    void GrpSortAZ();
    void GrpSortZA();
    void Randomize();
    void RemoveRxn();
    void ViewRxn();
    void ViewName();
    void ViewDetails();
    void NextStep();
    void PreviousStep();
    void ViewAll();
    void HideAll();
    void AviResize();
    void HelpTopics();
    void StartDlg();
    void SelectionDialog();
    void SaveDlg();
    void DelDlg();
    void AnkiExportDlg();
    void ModDlg();
    void LoadOptDlg();
    void GradeAgain();
    void GradeHard();
    void GradeGood();
    void GradeEasy();
    void UndoGrade();
    void StudyDueRxns();
    void ProgressDlg();
    void TogglePredictProduct();
    void CmAbout();
    void CmExit();
    void DetTimer();

    KVRGadgetWindow* toolbar = nullptr;
    KVRFrameWin* frame = nullptr;
    MainDialog* mainDialog = nullptr;
    unsigned short currentFrame = 0;
    FixedText<13> currentStem;
    bool modifyRefresh = false;
    bool optionsRefresh = false;
    AppFlags flags;

private:
    // Works out, in the rules' order, the facts the commands are enabled by.
    CommandFacts GadgetButtonsEnabler();
    enum class Direction { Next, Previous };
    void OpenRxn(Direction direction);
    // The drawing in its paint mode, its cover and the counter: the last steps of every load.
    void ShowDrawingAndNumber(bool revealed);
    void ShowReaction(const char* stem);
    void OpenMechanism();
    void ShowFrame();
    void ShowWholeMechanism();
    void Sort(void (LList::*sort)(bool), bool ascending, const char* message);
    int Frames() const;
    // A reaction is graded once its name and its drawing both show, whether the student
    // lifted the covers or the automatic display did.
    bool CanGrade() const;
    void GradeCurrent(Grade grade);
    // While the card can be graded, the Review menu and the study line show what each grade
    // would give; run after every command.
    void ShowGradeChoices();
    // The study line's words once the last reaction of the due list is graded.
    std::string DueListDone() const;
    // The study lives in the home folder; it follows a home changed in the options.
    void FollowStudyHome();
    // The page and the menu item as the study's setting says.
    void ShowPredictProduct();

    Options& options;
    LList& ls;
    std::unique_ptr<KVRFrameWin> ownedFrame;
    std::map<int, QAction*> actions;
    Clock clock;
    std::string studyHome;
    std::unique_ptr<Study> study;
    // The set "Study due reactions" draws from: the chosen reactions at its first use
    // since the list was last loaded, kept because the list then holds only the due ones.
    std::optional<std::vector<std::string>> studySet;
    // The configuration the list was loaded from or saved as, which names an exported deck;
    // "" once the reactions are chosen anew.
    std::string setName;
    // While the list is the due list: its reactions not graded yet.
    bool studyingDue = false;
    std::vector<std::string> dueLeft;
    // This session's grades, the last last, with how the page stood when each was given.
    struct GivenGrade {
        std::string stem;
        Grade grade;
        unsigned short frame;
        bool details;
        bool ofDueList;
    };
    std::vector<GivenGrade> givenGrades;
};

/*
 * Drives the whole program in Google Test fixtures and checks what a user would meet: the page,
 * the message boxes, and the log and settings files in a temporary home. A test first writes
 * options and files to the home, then calls Start, which reads them, then Load, and after that
 * sends keys or commands. The program, the reaction list and the test share one clock, `now`,
 * which moves only when a test assigns it. The progress dialog's fixture builds a Study and the
 * dialog directly, with no running program.
 */
#include "catalogue/LList.h"
#include "platform/Files.h"
#include "platform/MediaWords.h"
#include "resources/DialogTemplates.h"
#include "review/Study.h"
#include "settings/Options.h"
#include "shell/CommandTable.h"
#include "shell/KVRFrameWin.h"
#include "shell/KvrApp.h"
#include "shell/MainDialog.h"
#include "support/FileSizeLimit.h"
#include "support/MessageRecorder.h"
#include "support/PagePart.h"
#include "support/RunningApp.h"
#include "support/TestHome.h"
#include "widgets/DueChart.h"
#include "widgets/KVRGadgetWindow.h"
#include "widgets/ProgressDialog.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Whether the manual gives `text` in a cell of its tables, where "(n)", "(time)", "(name)"
// and "(grade)" stand for what a message fills in.
bool ManualHas(const std::string& text) {
    // The manual is turned into plain text, where every table cell stands on a line of its own,
    // and each line becomes a pattern for the whole of `text`. A manual that cannot be read counts
    // as empty, so the answer is then false.
    QTextDocument manual;
    manual.setHtml(QString::fromStdString(ReadFileBytes(KVR_HELP_FILE).value_or("")));
    const QString given = QString::fromStdString(text);
    for (const QString& cell : manual.toPlainText().split(QLatin1Char('\n'))) {
        // The cell is escaped before its blanks are opened, so full stops, brackets and question
        // marks in the manual match only themselves. The blanks must be escaped in the same way
        // below, or "(n)" would no longer be found in the escaped cell. A cell "(n) reactions to
        // study now" would then match "4 reactions to study now".
        QString pattern = QRegularExpression::escape(cell.trimmed());
        for (const char* blank : {"(n)", "(time)", "(name)", "(grade)"})
            pattern.replace(QRegularExpression::escape(QLatin1String(blank)), QStringLiteral(".+"));
        // Blank lines are passed over, so an empty `text` is never found. The anchored pattern
        // makes a cell match the message from end to end, not just a part of it.
        if (!cell.trimmed().isEmpty() &&
            QRegularExpression(QRegularExpression::anchoredPattern(pattern))
                .match(given)
                .hasMatch())
            return true;
    }
    return false;
}

// Grading, the due list and the progress view, at a time the test chooses.
class ReviewTest : public ::testing::Test {
protected:
    // These are set in the constructor, before the program exists, so a test or a derived fixture
    // can still change them ahead of Start.
    ReviewTest() {
        // Every part of the card starts covered.
        home.options->showGroupAndName = false;
        home.options->showReaction = false;
        home.options->showMechanism = false;
        home.options->showDetails = false;
    }

    // Starts the program on the home as it is now: the log is read here.
    void Start() {
        // The program gets the clock as a function that reads `now` at each call, so a test moves
        // time by changing the member. emplace ends a program that is still running before it
        // builds the new one.
        app.emplace(*home.options, ls, [this] { return now; });
        ShowWithoutChooser(*app);
    }

    // Chooses these reactions and opens the first, as loading a configuration does.
    void Load(std::initializer_list<const char*> stems) {
        for (const char* stem : stems)
            ls.ChooseNode(stem);
        // The next reaction is looked for from the bookmark, so with the bookmark on the tail the
        // search comes round to the first one chosen. The list keeps the catalogue's order, so the
        // order of `stems` does not decide which opens.
        ls.bookmark = ls.tail;
        app->OpenNextRxn();
        // Boxes that came up while starting and opening are dropped, so a test sees only those its
        // own steps cause.
        boxes.shown.clear();
    }

    // Qt runs a shortcut only in the active window, so the frame is activated before each key.
    void Press(Qt::Key key) {
        QApplication::setActiveWindow(app->frame);
        QTest::keyClick(app->frame, key);
    }

    // An action's enabled state is brought up to date only by UpdateCommandStates, so asking
    // without it could give the state from before the last step. The call refreshes the other
    // actions too.
    bool Enabled(int id) {
        app->UpdateCommandStates();
        return app->Action(id)->isEnabled();
    }

    std::string Current() const { return ls.GimmeRxnFileName(); }
    std::string StudyLine() const { return app->mainDialog->StudyLine().toStdString(); }
    std::string Counter() const {
        return PagePart<QLabel>(app->mainDialog, "counter")->text().toStdString();
    }

    // The boxes shown, but those of the media this home does not have.
    std::vector<std::string> Texts() const {
        // Each entry joins caption and text, as in "Notice: No reactions are chosen to study.", so
        // one comparison checks both.
        std::vector<std::string> texts;
        for (const auto& box : boxes.shown)
            if (box.text != "Could not open AVI file" && box.text != "Error loading bitmap file.")
                texts.push_back(box.caption + ": " + box.text);
        return texts;
    }

    // The order of these members matters. The list and the program use the home's options, and the
    // program uses the list and the clock, so `home` comes first and `app` last, which makes the
    // program the first to be destroyed.
    TestHome home;
    MessageRecorder boxes;
    LList ls{*home.options};
    ReviewTime now = sys_days(2026y / 3 / 2) + 9h;
    std::optional<KvrApp> app;
};

TEST_F(ReviewTest, KeysGradeOnlyOnceNameAndDrawingShowAndOpenTheNextReaction) {
    Start();
    // Five reactions for four grades, so that after the last grade there is still an ungraded one
    // to open.
    Load({"ah_acbas", "ah_alkox", "ah_cthyd", "et_willm", "et_oxacd"});
    // Each reaction is seen for the first time; the line names it and its wait.
    const struct {
        Qt::Key key;
        int command;
        std::string grade;
        std::string line;
    } cases[] = {
        {Qt::Key_1, Cmd::GradeAgain, "Again",
         "Acid-base properties \u2014 Again: again in 1 minute"},
        {Qt::Key_2, Cmd::GradeHard, "Hard",
         "Alkoxides from alcohols \u2014 Hard: again in 6 minutes"},
        {Qt::Key_3, Cmd::GradeGood, "Good",
         "Catalytic hydrogenation of aldehydes and ketones \u2014 Good: again in 10 minutes"},
        {Qt::Key_4, Cmd::GradeEasy, "Easy",
         "Acid-catalyzed oxacyclopropane ring opening \u2014 Easy: again in 8 days"},
    };
    // Holds the whole log expected so far, so each comparison also shows that earlier lines were
    // kept and the new one was added at the end.
    std::string log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grade);
        const std::string stem = Current();
        // Name and drawing covered, then only the drawing: the key does nothing.
        for (void (KvrApp::*reveal)() : {&KvrApp::RefreshCurrentRxn, &KvrApp::ViewName}) {
            ((*app).*reveal)();
            EXPECT_FALSE(Enabled(c.command));
            Press(c.key);
            EXPECT_EQ(Current(), stem);
            // The folder's read gives "<missing>" for a file that does not exist, so before the
            // first grade this checks that no log was even created.
            EXPECT_EQ(home.folder.read("kalv_review.log"), log.empty() ? "<missing>" : log);
        }
        app->ViewRxn();
        EXPECT_TRUE(Enabled(c.command));
        Press(c.key);
        log += FormatReviewTime(now) + " " + stem + " " + c.grade + "\r\n";
        EXPECT_EQ(home.folder.read("kalv_review.log"), log);
        EXPECT_NE(Current(), stem) << "the next reaction opens";
        EXPECT_TRUE(app->mainDialog->IsReactionCovered()) << "and starts covered";
        EXPECT_EQ(StudyLine(), c.line);
        now += 1min;
    }
    EXPECT_EQ(Texts(), std::vector<std::string>{});
}

TEST_F(ReviewTest, AReviewThatCannotBeWrittenIsReportedAndTheReactionStays) {
    // With both parts shown as the reaction opens, the grade key works at once and only the
    // writing can fail.
    home.options->showGroupAndName = true;
    home.options->showReaction = true;
    const std::string logged = "2026-03-01T09:00:00Z ah_alkox Good\r\n";
    home.folder.write("kalv_review.log", logged);
    Start();
    Load({"ah_acbas", "ah_alkox"});
    // The folder case comes last because it removes the log that the first case compares against.
    // In the first case the log holds 36 bytes and the new line would need 36 more, but the limit
    // of 46 leaves room for only 10.
    const struct {
        const char* what;
        bool folderAtTheName;
        // Room for part of the line only: the signal sent past the limit must not end
        // the program with the line cut.
        std::optional<rlim_t> sizeLimit;
    } cases[] = {
        {"past the file-size limit", false, logged.size() + 10},
        {"a folder at its name", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folderAtTheName) {
            ASSERT_TRUE(RemoveFile(home.folder.file("kalv_review.log")));
            home.folder.makeFolder("kalv_review.log");
        }
        boxes.shown.clear();
        {
            // The limit is held for the key press alone and released at the closing brace, so it
            // does not reach the checks or the next case.
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(*c.sizeLimit);
            Press(Qt::Key_3);
        }
        EXPECT_EQ(Texts(), (std::vector<std::string>{
                               "Review log: The review could not be written to kalv_review.log "
                               "and was not counted."}));
        // The same reaction is still open with no study line, so the next case starts from the
        // same card.
        EXPECT_EQ(Current(), "ah_acbas");
        EXPECT_EQ(StudyLine(), "");
        if (!c.folderAtTheName) {
            // The ten bytes that fitted must be gone again, because a cut line left behind would
            // spoil the log for the next line written.
            EXPECT_EQ(home.folder.read("kalv_review.log"), logged);
        }
    }
}

TEST_F(ReviewTest, ReviewsFollowAHomeChangedInTheOptions) {
    home.options->showGroupAndName = true;
    home.options->showReaction = true;
    Start();
    Load({"ah_acbas", "ah_alkox"});
    const std::string moved = home.folder.makeFolder("moved");
    // The path is changed directly in the options and the dialog is merely opened and closed. What
    // is tested is that the program takes up the new home once LoadOptDlg returns.
    home.options->kvr_path = moved;
    // LoadOptDlg does not return while its dialog is open, so the closing is queued beforehand and
    // runs in the dialog's own event loop.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    app->LoadOptDlg();
    Press(Qt::Key_3);
    EXPECT_EQ(home.folder.read("moved/kalv_review.log"), "2026-03-02T09:00:00Z ah_acbas Good\r\n");
    EXPECT_FALSE(home.folder.exists("kalv_review.log"));
}

// Under a window manager the page is shorter than the window's height says, by the frame's
// decorations: the line stays whole on the page, under the mechanism, and the mechanism's
// scroll bar reaches all of its player.
TEST_F(ReviewTest, TheStudyLineStaysOnThePageUnderTheMechanismAtEveryHeight) {
    Start();
    for (int height : {KVRFrameWin::kMaxHeight, KVRFrameWin::kMinHeight}) {
        for (int decorations : {0, 25, 40}) {
            SCOPED_TRACE(std::to_string(height) + " with decorations of " +
                         std::to_string(decorations));
            app->frame->resize(KVRFrameWin::kWidth, height - decorations);
            // The resize reaches the page's layout through events, which must be handled before
            // the areas are measured.
            QApplication::processEvents();
            app->mainDialog->FitMechanismArea(KVRFrameWin::kMaxHeight - height);
            const QRect line = PagePart<QLabel>(app->mainDialog, "studyLine")->geometry();
            const QRect mechanism = PagePart<QFrame>(app->mainDialog, "mechanismFrame")->geometry();
            const auto* bar = PagePart<QScrollBar>(app->mainDialog, "scrollBar");
            EXPECT_TRUE(app->mainDialog->rect().contains(line));
            EXPECT_GT(line.top(), mechanism.bottom());
            // What is visible and what can still be scrolled to must add up to the player's full
            // height of 306. Less visible height therefore has to be matched by a longer scroll
            // range. With no decorations, a window height of 500 would give 221 visible and a
            // maximum of 85.
            EXPECT_EQ(mechanism.height() + bar->maximum(), 306);
            if (decorations == 0) {
                EXPECT_EQ(mechanism.height(), height - 279) << "as the window's height says";
            }
        }
    }
}

// Predicting the product: the generated drawings with where their products lie.
class PredictProductTest : public ReviewTest {
protected:
    // The name is shown from the start, so in these tests only the drawing and its products are
    // left to uncover.
    PredictProductTest() {
        home.options->dib_path = KVR_MEDIA_DIR "/dib";
        home.options->showGroupAndName = true;
    }

    std::vector<QRect> ShownProductCovers() const {
        std::vector<QRect> shown;
        // Covers are counted only if they can be both seen and clicked. They come in the order of
        // the page's children, and the tests compare that with the order in the products file.
        for (const QWidget* cover : app->mainDialog->findChildren<QWidget*>(
                 QStringLiteral("productCover"), Qt::FindDirectChildrenOnly))
            if (cover->isVisible() && cover->isEnabled())
                shown.push_back(cover->geometry());
        return shown;
    }
    std::string DrawingWords() const {
        return PagePart<QWidget>(app->mainDialog, "drawing")->accessibleDescription().toStdString();
    }
    // The areas the generator wrote, on the page, and the drawing's words with and
    // without its products.
    static std::vector<QRect> Areas(const std::string& stem) {
        // The file gives each area relative to the drawing, and the offsets move it to the page's
        // coordinates. An area at left 10 and top 20 is expected at 133 and 50, with its size
        // unchanged.
        std::vector<QRect> areas;
        for (const ProductAreas::Area& a :
             ReadProductAreas(KVR_MEDIA_DIR "/dib/" + stem + ".products").areas)
            areas.emplace_back(123 + a.left, 30 + a.top, a.width, a.height);
        return areas;
    }
};

TEST_F(PredictProductTest, IsOffByDefaultAndTheCoverLiftsTheWholeDrawing) {
    Start();
    Load({"ha_sn2"});
    EXPECT_FALSE(app->Action(Cmd::PredictProduct)->isChecked());
    app->ViewRxn();
    EXPECT_FALSE(app->mainDialog->AreProductsCovered());
    EXPECT_EQ(ShownProductCovers(), std::vector<QRect>{});
    EXPECT_EQ(DrawingWords(), ReadDrawingWords(KVR_MEDIA_DIR "/dib/ha_sn2.txt"));
    EXPECT_TRUE(Enabled(Cmd::GradeGood));
    // With the drawing shown whole, there is nothing left for the command to uncover.
    EXPECT_FALSE(Enabled(Cmd::ViewRxn));
}

TEST_F(PredictProductTest, TheFirstLiftShowsTheStartTheSecondTheProductsAndOnlyThenAGrade) {
    Start();
    Load({"ah_acbas", "ha_sn2"});
    // Triggering a disabled action does nothing in Qt, so the states are refreshed first.
    app->UpdateCommandStates();
    app->Action(Cmd::PredictProduct)->trigger();
    EXPECT_TRUE(app->Action(Cmd::PredictProduct)->isChecked());
    // Switching the option on writes the settings file at once, with the other settings at their
    // defaults beside it.
    EXPECT_EQ(home.folder.read("kalv_study.ini"),
              "retention=0.90\r\nnewPerDay=10\r\npredictProduct=1\r\n");
    for (const std::string stem : {"ah_acbas", "ha_sn2"}) {
        SCOPED_TRACE(stem);
        ASSERT_EQ(Current(), stem);
        const std::vector<QRect> areas = Areas(stem);
        // Without this check, a products file with no areas would let the comparison below pass
        // with nothing covered.
        ASSERT_FALSE(areas.empty());
        EXPECT_EQ(ShownProductCovers(), std::vector<QRect>{}) << "under the reaction's cover";

        Press(Qt::Key_X);
        EXPECT_FALSE(app->mainDialog->IsReactionCovered());
        EXPECT_TRUE(app->mainDialog->AreProductsCovered());
        EXPECT_EQ(ShownProductCovers(), areas);
        // While products are covered, the drawing's accessible description comes from the products
        // file, so a screen reader does not give the answer away.
        EXPECT_EQ(DrawingWords(),
                  ReadProductAreas(KVR_MEDIA_DIR "/dib/" + stem + ".products").words);
        EXPECT_EQ(DrawingWords().find("Products"), std::string::npos) << DrawingWords();
        EXPECT_TRUE(Enabled(Cmd::ViewRxn));
        EXPECT_FALSE(Enabled(Cmd::GradeGood));
        Press(Qt::Key_3);
        EXPECT_EQ(Current(), stem) << "no grade before the products show";

        // The second lift, by a click on a product's cover.
        app->mainDialog->findChild<QPushButton*>(QStringLiteral("productCover"))->click();
        // One click on a single cover must lift all of them, however many areas the drawing has.
        EXPECT_FALSE(app->mainDialog->AreProductsCovered());
        EXPECT_EQ(ShownProductCovers(), std::vector<QRect>{});
        EXPECT_EQ(DrawingWords(), ReadDrawingWords(KVR_MEDIA_DIR "/dib/" + stem + ".txt"));
        EXPECT_FALSE(Enabled(Cmd::ViewRxn));
        Press(Qt::Key_3);
        EXPECT_NE(Current(), stem);
    }
    EXPECT_EQ(Texts(), std::vector<std::string>{});
}

// A grade taken back opens its reaction as it was graded: with its products shown.
TEST_F(PredictProductTest, AnUndoneGradeOpensTheReactionWithItsProductsShown) {
    Start();
    Load({"ah_acbas", "ha_sn2"});
    app->UpdateCommandStates();
    app->Action(Cmd::PredictProduct)->trigger();
    // The first key lifts the reaction's cover and the second those of the products, and only then
    // does the grade count.
    Press(Qt::Key_X);
    Press(Qt::Key_X);
    Press(Qt::Key_3);
    ASSERT_EQ(Current(), "ha_sn2");
    app->Command(Cmd::UndoGrade);
    EXPECT_EQ(Current(), "ah_acbas");
    EXPECT_FALSE(app->mainDialog->IsReactionCovered());
    EXPECT_FALSE(app->mainDialog->AreProductsCovered());
    EXPECT_EQ(ShownProductCovers(), std::vector<QRect>{});
    EXPECT_TRUE(Enabled(Cmd::GradeGood));
}

TEST_F(PredictProductTest, ShownByItselfTheDrawingKeepsItsProductsCoveredAndOtherwiseShowsWhole) {
    home.options->showReaction = true;
    // Written before Start, because the program takes its study settings from the file as it
    // starts.
    home.folder.write("kalv_study.ini", "predictProduct=1\r\n");
    // A folder whose drawing has its words but no file of where its products lie.
    const std::string plain = home.folder.makeFolder("plain");
    for (const char* file : {"ha_sn2.dib", "ha_sn2.txt"})
        home.folder.write("plain/" + std::string(file),
                          *ReadFileBytes(KVR_MEDIA_DIR "/dib/" + std::string(file)));
    Start();
    EXPECT_TRUE(app->Action(Cmd::PredictProduct)->isChecked());
    Load({"ha_sn2"});
    EXPECT_FALSE(app->mainDialog->IsReactionCovered());
    EXPECT_EQ(ShownProductCovers(), Areas("ha_sn2"));

    home.options->dib_path = plain;
    // Opening the reaction again reads the drawing from the new folder. With no file of areas
    // there is nothing to cover, so the drawing shows whole and can be graded straight away.
    app->RefreshCurrentRxn();
    EXPECT_FALSE(app->mainDialog->AreProductsCovered());
    EXPECT_EQ(ShownProductCovers(), std::vector<QRect>{});
    EXPECT_TRUE(Enabled(Cmd::GradeGood));

    // Turned off, the covers go at once.
    home.options->dib_path = KVR_MEDIA_DIR "/dib";
    // Back in the folder that has the areas, the covers return, which gives the command below
    // something to remove.
    app->RefreshCurrentRxn();
    EXPECT_TRUE(app->mainDialog->AreProductsCovered());
    app->Command(Cmd::PredictProduct);
    EXPECT_FALSE(app->mainDialog->AreProductsCovered());
    EXPECT_EQ(ShownProductCovers(), std::vector<QRect>{});
}

// Written before the program starts: what it finds in the log.
constexpr const char* kKnownLog = "2026-02-20T09:00:00Z ah_acbas Good\r\n"
                                  "2026-03-01T09:00:00Z ah_alkox Again\r\n"
                                  "2026-03-01T09:00:00Z ah_cthyd Easy\r\n";

TEST_F(ReviewTest, StudyDueMakesTheListTheDueOnesThenTheNewOnes) {
    // Against the clock's 09:00, the ten-minute wait of ah_acbas ended ten days ago and the
    // one-minute wait of ah_alkox a day ago. The eight days of ah_cthyd have seven still to run.
    // The two et_ reactions have no line, so they are new.
    home.folder.write("kalv_review.log", kKnownLog);
    Start();
    Load({"ah_acbas", "ah_alkox", "ah_cthyd", "et_willm", "et_oxacd"});
    app->Command(Cmd::StudyDue);
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    // The most overdue first; ah_cthyd is not due for days; then the new ones in list order.
    EXPECT_EQ(ChosenStems(ls),
              (std::vector<std::string>{"ah_acbas", "ah_alkox", "et_oxacd", "et_willm"}));
    EXPECT_EQ(Current(), "ah_acbas");
    EXPECT_EQ(Counter(), "1 of 4");
    EXPECT_EQ(StudyLine(), "4 reactions to study now");
    EXPECT_TRUE(ManualHas(StudyLine()));

    // Again later: the set is the one loaded, not the due list it became.
    app->ViewRxn();
    app->ViewName();
    now += 1h;
    // Graded Easy, ah_acbas is no longer due, so three of the four are left.
    Press(Qt::Key_4);
    app->Command(Cmd::StudyDue);
    EXPECT_EQ(ChosenStems(ls), (std::vector<std::string>{"ah_alkox", "et_oxacd", "et_willm"}));
}

TEST_F(ReviewTest, NothingDueSaysWhyAndWhenTheNextOneIsAndChangesNothing) {
    home.folder.write("kalv_review.log", "2026-03-01T09:00:00Z ah_cthyd Easy\r\n"
                                         "2026-03-02T08:00:00Z ah_alkox Good\r\n"
                                         "2026-03-02T08:10:00Z ah_alkox Good\r\n");
    home.folder.write("kalv_study.ini", "newPerDay=1\r\n");
    // In the first case the next time is the end of the eight-day wait of ah_cthyd. In the second
    // it is the coming midnight, when another new reaction is allowed, because that is earlier. An
    // empty set gets a text of its own, without a time.
    const struct {
        std::vector<const char*> set;
        std::string text;
    } cases[] = {
        {{"ah_cthyd"},
         "No reaction is due now, and the set has no new reactions left to learn. The next one "
         "is due on 9 Mar 2026 09:00."},
        // ah_alkox, new this morning, used up the one new reaction of the day.
        {{"ah_cthyd", "et_willm"},
         "No reaction is due now, and today's new reactions are used up (1 a day; Review > "
         "Progress... sets how many). The next one is due on 3 Mar 2026 00:00."},
        {{}, "No reactions are chosen to study."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The old program is ended before the list it works on is cleared. Each case then starts a
        // new one with no set loaded from the case before.
        app.reset();
        ls.DeSelectAll();
        Start();
        for (const char* stem : c.set)
            ls.ChooseNode(stem);
        ls.bookmark = ls.tail;
        // Load would open a reaction regardless, but the last case has none to open.
        if (!c.set.empty())
            app->OpenNextRxn();
        // Taken before the command, to show that the chosen list is left alone when nothing is
        // due.
        const std::vector<std::string> chosen = ChosenStems(ls);
        boxes.shown.clear();
        app->Command(Cmd::StudyDue);
        EXPECT_EQ(Texts(), std::vector<std::string>{"Notice: " + c.text});
        EXPECT_TRUE(ManualHas(c.text));
        EXPECT_EQ(ChosenStems(ls), chosen);
        EXPECT_EQ(StudyLine(), "");
    }
}

// The progress figures of a known log, as the dialog shows them.
class ProgressDialogTest : public ReviewTest {
protected:
    ProgressDialogTest() {
        home.folder.write("kalv_review.log",
                          "2026-01-01T09:00:00Z et_willm Easy\r\n" // due since January
                          "2026-02-01T09:00:00Z ah_acbas Good\r\n" // learnt, due since February
                          "2026-02-01T09:10:00Z ah_acbas Good\r\n"
                          "2026-03-01T09:00:00Z ah_alkox Easy\r\n"  // known for a week
                          "2026-03-02T08:55:00Z ah_cthyd Again\r\n" // learning, due today
                          "2026-03-02T08:56:00Z zz_gone Good\r\n"); // no such reaction
        // Study reads the log when it is built, so the log must be written first. No reaction is
        // chosen here, and the dialog still counts the whole catalogue.
        study.emplace(home.folder.path(), ls, [this] { return now; });
        dialog.emplace(nullptr, *study, ls);
    }

    template <class T> T* Control(int id) {
        T* control = FindControl<T>(&*dialog, id);
        // The macro is EXPECT because Google Test's ASSERT can only be used in functions that
        // return void.
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    // A row of the counts table: the group, then new, learning, due and known.
    std::vector<std::string> CountsRow(const std::string& group) {
        // The row is found by the text in its first cell. A group that is not there gives an empty
        // list, which fails the comparison in the test.
        auto* table = Control<QTableWidget>(ProgressControl::Counts);
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0)->text().toStdString() != group)
                continue;
            std::vector<std::string> cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells.push_back(table->item(row, column)->text().toStdString());
            return cells;
        }
        return {};
    }

    // The dialog refers to the study, so it is declared after it and destroyed before it.
    std::optional<Study> study;
    std::optional<ProgressDialog> dialog;
};

TEST_F(ProgressDialogTest, CountsEachGroupAndAll) {
    // Each reaction counts in one column only. In Alcohols, ah_cthyd is learning, although its
    // one-minute wait ended at 08:56, while ah_acbas is due and ah_alkox known. The figures for
    // All, 30 + 1 + 2 + 1, make 34, the number of rows in the reaction table.
    EXPECT_EQ(CountsRow("Alcohols"), (std::vector<std::string>{"Alcohols", "16", "1", "1", "1"}));
    EXPECT_EQ(CountsRow("Ethers"), (std::vector<std::string>{"Ethers", "6", "0", "1", "0"}));
    EXPECT_EQ(CountsRow("Haloalkanes"),
              (std::vector<std::string>{"Haloalkanes", "7", "0", "0", "0"}));
    EXPECT_EQ(CountsRow("All"), (std::vector<std::string>{"All", "30", "1", "2", "1"}));
    // The January review is older than 30 days; the unknown stem counts nowhere.
    EXPECT_EQ(Control<QLabel>(ProgressControl::Share)->text().toStdString(),
              "Good or Easy in the last 30 days: 3 of 4 reviews (75%)");

    DueChart::Counts due{};
    due[0] = 3; // two overdue and one later today
    // The index is the number of days from today. ah_alkox was graded Easy yesterday and waits
    // eight days, so it falls seven days ahead.
    due[7] = 1;
    EXPECT_EQ(Control<DueChart>(ProgressControl::Chart)->GetCounts(), due);
}

TEST_F(ProgressDialogTest, TheReactionTableSortsByAnyColumn) {
    auto* table = Control<QTableWidget>(ProgressControl::Reactions);
    ASSERT_EQ(table->rowCount(), 34);
    // The first row's name and the sorted column's cell; the times of this year without it.
    const struct {
        int column;
        Qt::SortOrder order;
        std::string name;
        std::string cell;
    } cases[] = {
        {0, Qt::AscendingOrder, "Acid-base properties", "Acid-base properties"},
        {0, Qt::DescendingOrder, "Williamson synthesis", "Williamson synthesis"},
        {1, Qt::DescendingOrder, "", "Haloalkanes"},
        {2, Qt::DescendingOrder, "Acid-base properties", "2"},
        {4, Qt::DescendingOrder, "Catalytic hydrogenation of aldehydes and ketones", "2 Mar 08:55"},
        // Never reviewed comes first by last review and last by due time.
        {4, Qt::AscendingOrder, "", "-"},
        {5, Qt::AscendingOrder, "Williamson synthesis", "9 Jan 09:00"},
        {5, Qt::DescendingOrder, "", "-"},
        {6, Qt::AscendingOrder, "", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + (c.order == Qt::AscendingOrder ? " up" : " down"));
        table->sortByColumn(c.column, c.order);
        if (!c.name.empty()) {
            EXPECT_EQ(table->item(0, 0)->text().toStdString(), c.name);
        }
        EXPECT_EQ(table->item(0, c.column)->text().toStdString(), c.cell);
    }
    // The most stable of the four reviewed, as days.
    table->sortByColumn(6, Qt::DescendingOrder);
    // The expected figure is taken from the study, so the test checks the sorting and the
    // one-decimal format without fixing the scheduler's number.
    EXPECT_EQ(table->item(0, 6)->text(),
              QStringLiteral("%1 days").arg(study->CardOf("et_willm").stability, 0, 'f', 1));
}

TEST_F(ProgressDialogTest, OkKeepsChangedSettingsBesideTheLog) {
    Control<QDoubleSpinBox>(ProgressControl::Retention)->setValue(0.85);
    Control<QSpinBox>(ProgressControl::NewPerDay)->setValue(5);
    // The new values are looked for twice, in the running study and in the file read afresh,
    // because either could be updated without the other.
    dialog->CmOk();
    EXPECT_EQ(study->Settings(), (StudySettings{0.85, 5}));
    EXPECT_EQ(ReadStudySettings(home.folder.file("kalv_study.ini")), (StudySettings{0.85, 5}));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(ReviewTest, TheProgressCommandOpensTheDialog) {
    Start();
    bool opened = false;
    // The command blocks until the dialog closes, so this is queued first and runs inside the
    // dialog's event loop. It notes whether the active dialog is the right one and then dismisses
    // it so that the command can return.
    QTimer::singleShot(0, [&opened] {
        auto* dialog = qobject_cast<ProgressDialog*>(QApplication::activeModalWidget());
        opened = dialog != nullptr;
        if (dialog)
            dialog->reject();
    });
    app->Command(Cmd::Progress);
    EXPECT_TRUE(opened);
}

// Name and drawing revealed through the commands, as the keys and the covers do.
void Reveal(KvrApp& app) {
    app.Command(Cmd::ViewName);
    app.Command(Cmd::ViewRxn);
}

std::string Announced(const KvrApp& app) {
    // Pending events are handled first, so that an announcement still waiting in the queue is
    // included.
    QApplication::processEvents();
    return PagePart<QWidget>(app.mainDialog, "announcer")->accessibleName().toStdString();
}

TEST_F(ReviewTest, OnceTheCardCanBeGradedEachGradeShowsWhatItWouldGive) {
    Start();
    Load({"ah_acbas", "ah_alkox", "ah_cthyd"});
    app->Command(Cmd::ViewName);
    // With the drawing still covered the card cannot be graded, so the page offers no choices and
    // the menu items carry no waits.
    EXPECT_EQ(app->mainDialog->GradeChoices().toStdString(), "");
    EXPECT_EQ(app->Action(Cmd::GradeAgain)->text().toStdString(), "&Again");
    EXPECT_EQ(Announced(*app), "Alcohols: Acid-base properties.");

    // The reveal that makes the card gradable is said with the choices, in one text.
    app->Command(Cmd::ViewRxn);
    const std::string choices =
        "Again 1 min \u00b7 Hard 6 min \u00b7 Good 10 min \u00b7 Easy 8 days";
    EXPECT_EQ(app->mainDialog->GradeChoices().toStdString(), choices);
    EXPECT_EQ(Announced(*app), "Reaction drawing: Acid-base properties. " + choices + ".");
    // The key stands in the item's shortcut, beside its text.
    const std::pair<int, const char*> items[] = {{Cmd::GradeAgain, "&Again: 1 min"},
                                                 {Cmd::GradeHard, "&Hard: 6 min"},
                                                 {Cmd::GradeGood, "&Good: 10 min"},
                                                 {Cmd::GradeEasy, "&Easy: 8 days"}};
    for (const auto& [id, text] : items)
        EXPECT_EQ(app->Action(id)->text().toStdString(), text);
    // A command that changes nothing of the card says nothing again.
    app->Command(Cmd::FrameResized);
    EXPECT_EQ(Announced(*app), "Reaction drawing: Acid-base properties. " + choices + ".");

    // What Good showed is what it gives; the next reaction comes covered, without choices.
    Press(Qt::Key_3);
    const std::string line = "Acid-base properties \u2014 Good: again in 10 minutes";
    EXPECT_EQ(StudyLine(), line);
    EXPECT_EQ(app->mainDialog->GradeChoices().toStdString(), "");
    EXPECT_EQ(app->Action(Cmd::GradeGood)->text().toStdString(), "&Good");
    EXPECT_EQ(Announced(*app), line + ".");

    // Shown by Auto-Display, a (new) reaction can be graded as it opens.
    home.options->showGroupAndName = true;
    home.options->showReaction = true;
    app->Command(Cmd::NextRxn);
    EXPECT_EQ(app->mainDialog->GradeChoices().toStdString(), choices);
}

TEST_F(ReviewTest, ALiftedCoverHandsTheFocusToTheOtherCoverThenToThePage) {
    Start();
    Load({"ah_acbas", "ah_alkox"});
    // Qt reports no focus widget unless one of the program's windows is active.
    QApplication::setActiveWindow(app->frame);
    auto* nameCover = PagePart<QPushButton>(app->mainDialog, "nameCover");
    auto* rxnCover = PagePart<QPushButton>(app->mainDialog, "rxnCover");
    nameCover->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), nameCover);
    QTest::keyClick(nameCover, Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), rxnCover);
    QTest::keyClick(rxnCover, Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), app->mainDialog);
    EXPECT_FALSE(app->mainDialog->IsReactionCovered() || app->mainDialog->IsNameCovered());
    // Space again on the page leaves the card as it is.
    QTest::keyClick(app->mainDialog, Qt::Key_Space);
    EXPECT_EQ(Current(), "ah_acbas");
    EXPECT_EQ(Counter(), "1 of 2");
}

TEST_F(ReviewTest, UndoTakesBackTheLastGradesAndOpensTheirReactionsAsTheyWereGraded) {
    Start();
    Load({"ah_ashft", "ah_hshft", "ah_cthyd"});
    EXPECT_FALSE(Enabled(Cmd::UndoGrade));
    EXPECT_EQ(app->Action(Cmd::UndoGrade)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    // Graded in the middle of its mechanism, with its details running.
    Reveal(*app);
    // Two steps forward leave the mechanism at frame 2, which the second undo below must bring
    // back together with the running details.
    app->Command(Cmd::StepForward);
    app->Command(Cmd::StepForward);
    app->Command(Cmd::ViewDetails);
    Press(Qt::Key_3);
    now += 1min;
    Reveal(*app);
    Press(Qt::Key_1); // a slip of the key
    ASSERT_EQ(Current(), "ah_cthyd");

    // The shortcut works only while its action is enabled, so the states are refreshed before the
    // key is sent, as well as the window made active.
    const auto undo = [this] {
        app->UpdateCommandStates();
        QApplication::setActiveWindow(app->frame);
        QTest::keyClick(app->frame, Qt::Key_Z, Qt::ControlModifier);
    };
    now += 1min;
    undo();
    EXPECT_EQ(Current(), "ah_hshft");
    EXPECT_FALSE(app->mainDialog->IsNameCovered());
    EXPECT_FALSE(app->mainDialog->IsReactionCovered());
    EXPECT_EQ(StudyLine(),
              "Carbocation rearrangement via hydrogen shifts \u2014 the grade Again is taken back");
    EXPECT_TRUE(ManualHas(StudyLine()));
    EXPECT_EQ(Counter(), "2 of 3");
    EXPECT_EQ(app->mainDialog->GradeChoices().toStdString(),
              "Again 1 min \u00b7 Hard 6 min \u00b7 Good 10 min \u00b7 Easy 8 days")
        << "new again";

    // Grades are taken back from the latest to the earliest, so this one reaches the first grade
    // and restores the frame and the details as they were when it was given.
    undo();
    EXPECT_EQ(Current(), "ah_ashft");
    EXPECT_EQ(app->currentFrame, 2);
    EXPECT_TRUE(app->toolbar->GetViewState());
    EXPECT_FALSE(app->mainDialog->IsReactionCovered());
    // Undoing adds a line and leaves the grade's own line in place. The Undo line repeats the time
    // of the grade it cancels, 09:01 and 09:00, although both were undone at 09:02.
    EXPECT_EQ(home.folder.read("kalv_review.log"), "2026-03-02T09:00:00Z ah_ashft Good\r\n"
                                                   "2026-03-02T09:01:00Z ah_hshft Again\r\n"
                                                   "2026-03-02T09:01:00Z ah_hshft Undo\r\n"
                                                   "2026-03-02T09:00:00Z ah_ashft Undo\r\n");
    // A second study reads the same log from the start, which shows that the Undo lines alone are
    // enough to make both reactions new again.
    const Study restarted(home.folder.path(), ls, [this] { return now; });
    EXPECT_EQ(restarted.StatusOf("ah_ashft"), StudyStatus::New);
    EXPECT_EQ(restarted.StatusOf("ah_hshft"), StudyStatus::New);

    // Nothing is left to take back.
    EXPECT_FALSE(Enabled(Cmd::UndoGrade));
    // Sent directly, the command gets past the disabled action, and it must still leave the card
    // and the log's reader undisturbed, with no box shown.
    app->Command(Cmd::UndoGrade);
    EXPECT_EQ(Current(), "ah_ashft");
    EXPECT_EQ(Texts(), std::vector<std::string>{});
}

TEST_F(ReviewTest, GradingTheLastOfTheDueListSaysSoAndTheListIsTheLoadedSetAgain) {
    home.folder.write("kalv_study.ini", "newPerDay=1\r\n");
    // In the catalogue's order, as the list holds them.
    const std::vector<std::string> set = {"ah_acbas", "ah_alkox", "ah_cthyd", "et_oxacd",
                                          "et_willm"};
    for (const bool slip : {false, true}) {
        SCOPED_TRACE(slip ? "graded Again on the way" : "graded Good");
        // Both rounds begin with the same log. Writing it again also removes the first round's new
        // reaction, which would otherwise have used up the one allowed today.
        home.folder.write("kalv_review.log", kKnownLog);
        app.reset();
        ls.DeSelectAll();
        Start();
        Load({"ah_cthyd", "ah_acbas", "et_willm", "ah_alkox", "et_oxacd"});
        app->Command(Cmd::StudyDue);
        // Two reactions are due and one new one is allowed, which is et_oxacd because it comes
        // before et_willm in the catalogue.
        ASSERT_EQ(ChosenStems(ls), (std::vector<std::string>{"ah_acbas", "ah_alkox", "et_oxacd"}));
        for (const Qt::Key key : {slip ? Qt::Key_1 : Qt::Key_3, Qt::Key_3, Qt::Key_3}) {
            EXPECT_EQ(ChosenStems(ls).size(), 3u) << "the due list until its last grade";
            Reveal(*app);
            // A minute passes before each grade, so an Again on the first card is due once more by
            // the time the third is graded.
            now += 1min;
            Press(key);
        }
        EXPECT_EQ(ChosenStems(ls), set);
        EXPECT_EQ(Current(), "ah_acbas");
        EXPECT_EQ(Counter(), "1 of 5");
        // A separate study reads the finished log at the same moment, so the expected text does
        // not come from the running program.
        const Study study(home.folder.path(), ls, [this] { return now; });
        const DueList due = study.Due(set);
        const std::string done =
            slip ? "All due reactions studied; 1 more due now (Review > Study due reactions)."
                 : "All due reactions studied; the next is due on " +
                       ShownTime(due.nextDue.value()).toStdString() + ".";
        // et_willm is still new but is not counted, because et_oxacd took the one new reaction of
        // the day. Only the slip leaves anything due, namely ah_acbas.
        EXPECT_EQ(due.stems.size(), slip ? 1u : 0u);
        EXPECT_TRUE(ManualHas(done));
        // The last grade's own line and the closing message are joined in one study line, so
        // neither replaces the other.
        EXPECT_EQ(StudyLine(),
                  "Acid-catalyzed oxacyclopropane ring opening \u2014 Good: again in 10 minutes. " +
                      done);
        now += 1h;
    }
}

} // namespace

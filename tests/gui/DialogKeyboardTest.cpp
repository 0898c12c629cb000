// Every dialog of the program walked with the keyboard alone: Tab and Shift+Tab each reach
// every control that takes the focus, in orders that are each other's reverse, without a
// control that keeps the focus to itself, and Escape closes the dialog.
#include "catalogue/LList.h"
#include "configs/DeleteDialog.h"
#include "configs/SaveDialog.h"
#include "configs/SelectMechDialog.h"
#include "configs/StartDialog.h"
#include "editing/ModifyDialog.h"
#include "review/Study.h"
#include "settings/AppFlags.h"
#include "settings/OptDlg.h"
#include "support/MessageRecorder.h"
#include "support/TestHome.h"
#include "widgets/AboutDialog.h"
#include "widgets/ProgressDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The control of the dialog that holds `widget`: the child of the dialog it is, or lies in
// (a spin box's edit field is its spin box).
QWidget* ControlOf(const QDialog& dialog, QWidget* widget) {
    while (widget && widget->parentWidget() != &dialog)
        widget = widget->parentWidget();
    return widget;
}

std::string Describe(const QWidget* control) {
    if (!control)
        return "nothing";
    return control->metaObject()->className() + std::string(" ") +
           (control->accessibleName().isEmpty() ? control->objectName() : control->accessibleName())
               .toStdString();
}

// A radio button of a set of which only one is checked is reached as its set: Tab goes to
// the checked one, the arrow keys to the others.
bool InRadioSet(const QWidget* control) {
    const auto* radio = qobject_cast<const QRadioButton*>(control);
    return radio && radio->autoExclusive();
}

// What Tab ought to reach: the shown, enabled controls that take the focus from it.
std::vector<QWidget*> Reachable(const QDialog& dialog) {
    std::vector<QWidget*> controls;
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QWidget* taker = child->focusProxy() ? child->focusProxy() : child;
        if (child->isVisible() && child->isEnabled() && (taker->focusPolicy() & Qt::TabFocus))
            controls.push_back(child);
    }
    return controls;
}

// The controls the focus visits, one key at a time from the one that has it, until it is
// back there; a walk longer than twice the controls is a trap.
std::vector<QWidget*> Walk(const QDialog& dialog, Qt::KeyboardModifiers modifiers,
                           std::size_t controls) {
    QWidget* start = ControlOf(dialog, QApplication::focusWidget());
    std::vector<QWidget*> visited{start};
    for (std::size_t step = 0; step < 2 * controls + 2; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        QWidget* now = ControlOf(dialog, QApplication::focusWidget());
        if (now == start)
            return visited;
        visited.push_back(now);
    }
    ADD_FAILURE() << "the focus never came back to " << Describe(start) << "; it went on to "
                  << Describe(visited.back());
    return visited;
}

// The names of the controls in the order Tab takes them, from the first of `order`.
std::vector<std::string> NamesFrom(const std::vector<QWidget*>& walk, const std::string& first) {
    std::vector<std::string> names;
    for (const QWidget* control : walk)
        names.push_back(control->accessibleName().isEmpty()
                            ? static_cast<const QAbstractButton*>(control)->text().toStdString()
                            : control->accessibleName().toStdString());
    const auto at = std::find(names.begin(), names.end(), first);
    std::rotate(names.begin(), at == names.end() ? names.begin() : at, names.end());
    return names;
}

void WalkEveryControlAndClose(QDialog& dialog, const std::vector<std::string>& order) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
    ASSERT_TRUE(dialog.isActiveWindow());
    const std::vector<QWidget*> reachable = Reachable(dialog);
    if (reachable.empty()) {
        // A box without controls (the about box) is closed with Escape alone.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible()) << "Escape leaves it open";
        return;
    }
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "nothing has the focus as it opens";

    const std::vector<QWidget*> forward = Walk(dialog, Qt::NoModifier, reachable.size());
    for (QWidget* control : reachable) {
        const bool reached = std::find(forward.begin(), forward.end(), control) != forward.end();
        if (!reached && InRadioSet(control)) {
            const auto* radio = static_cast<QRadioButton*>(control);
            if (!radio->isChecked())
                continue;
        }
        EXPECT_TRUE(reached) << "Tab never reaches " << Describe(control);
    }
    for (const QWidget* control : forward)
        EXPECT_NE(std::find(reachable.begin(), reachable.end(), control), reachable.end())
            << "Tab stops on " << Describe(control) << ", which should not take the focus";

    if (!order.empty()) {
        EXPECT_EQ(NamesFrom(forward, order.front()), order);
    }

    std::vector<QWidget*> backward = Walk(dialog, Qt::ShiftModifier, reachable.size());
    // From the same start, Shift+Tab goes the same way round the other way.
    std::reverse(backward.begin() + 1, backward.end());
    EXPECT_EQ(backward, forward);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible()) << "Escape leaves it open";
}

class DialogKeyboardTest : public ::testing::Test {
protected:
    DialogKeyboardTest() {
        home.folder.write("USER.CFG", ":Week 1\r\nah_acbas;ah_alkox;\r\n:Week 2\r\nha_sn2;\r\n");
        home.folder.write("kalv_review.log", "2026-03-01T09:00:00Z ah_acbas Good\r\n");
        main.setGeometry(50, 60, 640, 585);
        main.show();
        ls.ChooseNode("ah_acbas");
        ls.ChooseNode("ah_alkox");
        ls.bookmark = ls.tail;
        ls.GimmeNextSelectedRxn();
        // The chooser as File > Open shows it: at the start, Escape would end the program.
        flags.startup = false;
    }

    const MessageRecorder boxes;
    TestHome home;
    LList ls{*home.options};
    AppFlags flags;
    QWidget main;
};

TEST_F(DialogKeyboardTest, EveryDialogIsWalkedByTabAndShiftTabAndClosedByEscape) {
    Study study(home.folder.path(), ls);
    const struct {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        std::vector<std::string> order; // where Tab's order is checked, from its first
    } dialogs[] = {
        {"About", [&] { return std::make_unique<AboutDialog>(&main); }, {}},
        {"Configurations",
         [&] { return std::make_unique<StartDialog>(&main, *home.options, ls, flags); },
         {}},
        {"Selection(s)",
         [&] { return std::make_unique<SelectMechDialog>(&main, *home.options, ls, flags); },
         {}},
        {"Save", [&] { return std::make_unique<SaveDialog>(&main, *home.options, ls); }, {}},
        {"Delete", [&] { return std::make_unique<DeleteDialog>(&main, *home.options); }, {}},
        {"Modify", [&] { return std::make_unique<ModifyDialog>(&main, ls); }, {}},
        {"Options", [&] { return std::make_unique<OptDlg>(&main, *home.options, flags); }, {}},
        // Down the view, then its settings and its buttons.
        {"Progress",
         [&] { return std::make_unique<ProgressDialog>(&main, study, ls); },
         {"Reactions by group", "Reactions", "Desired retention", "New reactions a day", "OK",
          "Cancel"}},
    };
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        const std::unique_ptr<QDialog> shown = dialog.make();
        WalkEveryControlAndClose(*shown, dialog.order);
    }
}

} // namespace

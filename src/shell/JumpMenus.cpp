/*
 * Builds the two pop-up jump menus from the chosen reactions and runs them. Both builders number
 * their items upward from Cmd::FirstJump and have the catalogue note the number, so that a pick
 * can later be traced back to its reaction. Long lists are split into submenus of at most 25
 * items, whose number is settled before items go into them. PickFromJumpMenu then shows the
 * finished menu and returns the number stored in the picked action.
 */
#include "shell/JumpMenus.h"

#include "catalogue/NameList.h"
#include "platform/TextCodec.h"
#include "platform/TextCompare.h"
#include "shell/CommandTable.h"

#include <QAction>
#include <QPoint>

#include <string>
#include <vector>

namespace {

// Entries on the numbered menu's top level, and items in any submenu.
constexpr int kMenuLimit = 25;
constexpr std::size_t kMaxGroupSubmenus = 30;

// A menu text shows the bytes exactly: a lone "&" would otherwise mark a mnemonic.
QString MenuText(std::string_view bytes) {
    // "Acid & base" becomes "Acid && base", which Qt draws with a single "&".
    return DecodeText(bytes).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void AddItem(QMenu& menu, int id, const QString& text, bool current) {
    QAction* action = menu.addAction(text);
    action->setData(id);
    if (current) {
        action->setCheckable(true);
        action->setChecked(true);
    }
}

} // namespace

// For 30 reactions c starts at 0 and b is 5, so c ends at 1: one submenu and 24 direct items.
void returnMenuNums(int& n, int& s) {
    // Kept as the program has always counted; for 26 to 673 reactions it gives
    // ceil((n - 25) / 24) submenus.
    const int a = n;
    int c = (a - 25) / 25;
    const int b = c + (a - 25) % 25;
    c = c + b / 25;
    // The second test catches b == 25, where the remainder is 0 but one more submenu is needed.
    // With 74 reactions c is 2 here, which leaves room for only 23 + 50 = 73; c = 3 gives 22 + 75.
    if (b % 25 > 0 || b == 25)
        c = c + 1;
    s = c;
    n = 25 - c;
}

void initGJump(LList::JumpGroupNames& names, LList::JumpGroupCounts& counts) {
    for (auto& name : names)
        name.clear();
    counts.fill(0);
}

std::unique_ptr<QMenu> BuildJumpMenu(LList& ls, QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    const std::vector<std::string> stems = ListedNames(ls.ReturnStringOfSelectedFilenames());
    const int count = static_cast<int>(stems.size());
    int direct = count;
    int s = 0;
    if (count > kMenuLimit)
        returnMenuNums(direct, s);
    ls.MenuIDReset();

    std::vector<QMenu*> submenus;
    for (int k = 1; k <= count; ++k) {
        const std::string& stem = stems[static_cast<std::size_t>(k - 1)];
        const int id = Cmd::FirstJump + k - 1;
        const QString text =
            QString::number(k) + QStringLiteral(". ") + MenuText(ls.GimmeRxnName(stem));

        QMenu* target = menu.get();
        if (k > direct) {
            // The submenus are made together when the first item beyond the top level comes up,
            // which puts them below the direct items. With 74 reactions they cover 23 to 47, 48 to
            // 72 and 73 to 74.
            if (submenus.empty())
                for (int j = 1; j <= s; ++j) {
                    const int first = direct + 1 + kMenuLimit * (j - 1);
                    const int last = j == s ? count : direct + kMenuLimit * j;
                    submenus.push_back(
                        menu->addMenu(QStringLiteral("[%1.  through  %2.]").arg(first).arg(last)));
                }
            target = submenus[static_cast<std::size_t>((k - direct - 1) / kMenuLimit)];
        }
        AddItem(*target, id, text, SameText(stem, ls.GimmeRxnFileName()));
        ls.StoreMenuIds(static_cast<unsigned int>(id), stem);
    }
    return menu;
}

std::unique_ptr<QMenu> BuildGroupJumpMenu(LList& ls, QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    LList::JumpGroupNames names;
    LList::JumpGroupCounts counts;
    initGJump(names, counts);
    ls.GetGroupSelAndNumbers(names, counts);

    std::vector<QMenu*> submenus;
    for (std::size_t g = 0; g < names.size() && !names[g].empty(); ++g) {
        // Rounds up: 25 reactions need one submenu, 26 need two.
        const int needed = (counts[g] + kMenuLimit - 1) / kMenuLimit;
        for (int j = 0; j < needed && submenus.size() < kMaxGroupSubmenus; ++j) {
            QString caption = MenuText(names[g]);
            if (j > 0)
                caption += QStringLiteral(" (cont.)");
            submenus.push_back(menu->addMenu(caption));
        }
    }

    ls.ResetAddedToMenu();
    ls.MenuIDReset();
    int id = Cmd::FirstJump;
    for (std::size_t g = 0, p = 0; p < submenus.size(); ++g, ++p) {
        // Here n counts within the group, k within the submenu, and id runs on across groups. A
        // group of 30 fills submenu p with 25 items, moves to p + 1 for the other 5, and the outer
        // loop's ++p then starts the next group's submenu.
        for (int k = 1, n = 0; n < counts[g]; ++n, ++k, ++id) {
            if (k > kMenuLimit) {
                ++p;
                k = 1;
            }
            // Once 30 submenus exist the rest of the reactions have no place.
            if (p == submenus.size())
                break;
            int isCurrent = 0;
            // A null name adds no item, yet its number is used up, because id advances with the
            // loop.
            if (const char* name =
                    ls.GetGJumpRxns(names[g], static_cast<unsigned int>(id), &isCurrent))
                AddItem(*submenus[p], id, MenuText(name), isCurrent != 0);
        }
    }
    return menu;
}

// Takes over the menu, which also owns the picked action, so the number is read out before the
// menu is destroyed on return.
std::optional<int> PickFromJumpMenu(std::unique_ptr<QMenu> menu, const QPoint& globalPos) {
    const QAction* picked = menu->exec(globalPos);
    if (picked == nullptr)
        return std::nullopt;
    return picked->data().toInt();
}

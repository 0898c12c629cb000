#pragma once

#include "catalogue/LList.h"

#include <QMenu>

#include <memory>
#include <optional>

class QPoint;
class QWidget;

// The pop-up menus of the page's jump buttons. Every item carries its command number
// (from 43000, in the order the items are added) in its action's data; the catalogue
// keeps the same number on the reaction until the next menu is built. A menu owns its
// submenus, so destroying it destroys them all.

// Given n, a number of chosen reactions above 25: s becomes the number of submenus the
// numbered menu needs and n the number of items placed directly on its top level.
void returnMenuNums(int& n, int& s);
// Empties every group name and sets every count to 0.
void initGJump(LList::JumpGroupNames& names, LList::JumpGroupCounts& counts);

// The chosen reactions in list order as "7. Cleavage in strong acid", with submenus
// "[25.  through  30.]" beyond the top level's 25 entries.
std::unique_ptr<QMenu> BuildJumpMenu(LList& ls, QWidget* parent);
// The chosen reactions by group, groups and names in ascending order, one submenu per
// 25 reactions of a group.
std::unique_ptr<QMenu> BuildGroupJumpMenu(LList& ls, QWidget* parent);

// Shows `menu` with its top-left corner at `globalPos` until it closes, destroys it,
// and returns the command number of the picked item, if any.
std::optional<int> PickFromJumpMenu(std::unique_ptr<QMenu> menu, const QPoint& globalPos);

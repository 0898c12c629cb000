#pragma once

// Shows the program's message boxes as modal Qt message boxes: the caption is the window
// title, the owner (when a widget) is the parent.
void InstallQtMessageBox();

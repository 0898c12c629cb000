#pragma once

// kvr --export-anki FILE.apkg [CONFIGURATION]: the reactions of a saved configuration, or
// every reaction, as an Anki deck package, with no window and no display, for scripts.
// Run in the home folder, as the program is. Exits 0 once the file is written; otherwise
// says why on one line of standard error and exits 1.
bool IsExportCommand(int argc, char** argv);
int RunExportCommand(int argc, char** argv);

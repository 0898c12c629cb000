#pragma once

// Flags the application shares with its dialogs.
struct AppFlags {
    // From the start until the first run of the start-up chooser has ended.
    bool startup = true;
    // Set by a dialog left with Cancel, cleared by its confirming button; the application
    // reads it after the dialog and clears it.
    bool cancelhit = false;
};

#include "catalogue/LList.h"
#include "platform/gui/QtMessageBox.h"
#include "review/ReviewTime.h"
#include "settings/Options.h"
#include "shell/KvrApp.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace {

// KVR_NOW=2026-01-31T08:05:00Z starts the study's clock at that moment: how the end-to-end
// tests move a day on between two runs. Only that exact form is taken.
Clock StudyClock() {
    const char* now = std::getenv("KVR_NOW");
    if (!now)
        return SystemNow;
    if (const auto start = ParseReviewTime(now))
        return ClockStartingAt(*start);
    std::fputs("KVR_NOW is not a time such as 2026-01-31T08:05:00Z; the system clock is used\n",
               stderr);
    return SystemNow;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Desktops match the window (its WM_CLASS, its Wayland app id) to the installed entry.
    QApplication::setApplicationName(QStringLiteral("kalvenor32"));
    QApplication::setDesktopFileName(QStringLiteral(KVR_APP_ID));
    InstallQtMessageBox();
    // The settings come from the folder the program is started in.
    Options options(QDir::currentPath().toStdString());
    LList ls(options);
    KvrApp app(options, ls, StudyClock());
    app.InitMainWindow();
    return app.Run();
}

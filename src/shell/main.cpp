#include "catalogue/LList.h"
#include "platform/TerminationSignals.h"
#include "platform/gui/QtMessageBox.h"
#include "review/ReviewTime.h"
#include "settings/Options.h"
#include "shell/ExportCommand.h"
#include "shell/KVRFrameWin.h"
#include "shell/KvrApp.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kNeedsDisplay =
    KVR_PROGRAM_NAME " needs a graphical display, but none could be opened (DISPLAY or "
                     "WAYLAND_DISPLAY names it).\n";

// Qt's own platforms that draw on a screen need one of these; others (offscreen) do not.
bool DisplayNamed() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// A display that is named but cannot be opened makes Qt print why, then abort with advice
// meant for developers; the student gets the one line instead. So Qt's messages while it
// opens the display are held back, and passed on once it has opened one.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};
QtMessageHandler qtHandler = nullptr;
std::mutex heldMutex; // Qt's own threads may log while the display opens
std::vector<HeldMessage> held;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs(kNeedsDisplay, stderr);
        std::_Exit(EXIT_FAILURE);
    }
    const std::lock_guard lock(heldMutex);
    held.push_back({type, context.file, context.line, context.function, context.category, text});
}

void HoldQtMessages() {
    qtHandler = qInstallMessageHandler(HoldMessage);
}

void PassOnHeldQtMessages() {
    qInstallMessageHandler(qtHandler);
    const std::lock_guard lock(heldMutex);
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(message.file.constData(), message.line,
                                         message.function.constData(),
                                         message.category.constData());
        qtHandler(message.type, context, message.text);
    }
    held.clear();
}

// The way the student closes the program: the open dialogs, innermost first, then the
// main window.
void CloseEverything(KvrApp& app) {
    while (QWidget* dialog = QApplication::activeModalWidget())
        if (!dialog->close())
            break;
    app.frame->close();
}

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
    if (IsExportCommand(argc, argv))
        return RunExportCommand(argc, argv);
    if (!DisplayNamed()) {
        std::fputs(kNeedsDisplay, stderr);
        return EXIT_FAILURE;
    }
    HoldQtMessages();
    QApplication application(argc, argv);
    PassOnHeldQtMessages();
    // Desktops match the window (its WM_CLASS, its Wayland app id) to the installed entry.
    QApplication::setApplicationName(QStringLiteral("kalvenor32"));
    QApplication::setDesktopFileName(QStringLiteral(KVR_APP_ID));
    InstallQtMessageBox();
    // The settings come from the folder the program is started in, named by its bytes.
    std::error_code noFolder;
    Options options(std::filesystem::current_path(noFolder).native());
    LList ls(options);
    KvrApp app(options, ls, StudyClock());
    app.InitMainWindow();
    const TerminationSignals endOnSignal([&app] { CloseEverything(app); });
    return app.Run();
}

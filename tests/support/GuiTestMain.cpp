#include "support/TestMain.h"

#include <QApplication>
#include <QtGlobal>

#include <cstdlib>

namespace {
// The offscreen platform warns about what it cannot do for windows and menus.
void QuietOffscreenNoise(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    for (const char* noise :
         {"This plugin does not support", "grabbing the keyboard", "grabbing the mouse"})
        if (text.contains(QLatin1String(noise)))
            return;
    qt_message_output(type, context, text);
}
} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietOffscreenNoise);
    // CTest's discovery runs the binary without the test's environment.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PinTestEnvironment();
    QApplication app(argc, argv);
    return RunAllTests(argc, argv);
}

#include <QApplication>
#include <QLocale>
#include <QtGlobal>

#include <gtest/gtest.h>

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
    setenv("LC_ALL", "en_US.UTF-8", 1);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "fast");
    return RUN_ALL_TESTS();
}

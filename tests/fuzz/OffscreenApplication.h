#pragma once

#include <QApplication>
#include <QtGlobal>

#include <cstdlib>

// One application object for the whole run, on the offscreen platform. It gets its own
// arguments: Qt would take some of libFuzzer's flags out of the real ones. It is never
// destroyed, since libFuzzer leaves through exit() while objects may still use it.
inline void StartOffscreenApplication() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Warnings about damaged files only slow the run; critical and fatal messages stay.
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                qt_message_output(type, context, text);
        });
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

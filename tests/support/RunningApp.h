#pragma once

#include "catalogue/LList.h"
#include "shell/KVRFrameWin.h"
#include "shell/KvrApp.h"
#include "support/MessageRecorder.h"
#include "support/TestHome.h"

#include <QApplication>

#include <gtest/gtest.h>

// Shows the program's window as a start does, but without the start-up chooser.
inline void ShowWithoutChooser(KvrApp& app) {
    app.InitMainWindow();
    app.frame->SetStartupRequest({});
    app.flags.startup = false;
    app.frame->show();
    QApplication::processEvents();
}

// The program running on a test home, its window shown and no box left from showing it.
class RunningAppTest : public ::testing::Test {
protected:
    RunningAppTest() {
        ShowWithoutChooser(app);
        boxes.shown.clear();
    }

    TestHome home;
    MessageRecorder boxes;
    LList ls{*home.options};
    KvrApp app{*home.options, ls};
};

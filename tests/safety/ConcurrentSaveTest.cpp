// Two copies of the program in one home folder saving at the same moment, over and over:
// each copy's configuration and edit must survive the other's save.

#include "SaveLoop.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each try gives two child processes a fresh home folder, waits until both report ready through
// one pipe, releases them together through another, and reads the files back after both have
// exited. A try counts as lost when either file lacks its first content or one copy's entry.
constexpr int kTries = 50;

bool Holds(const std::string& content, const std::string& part) {
    return content.find(part) != std::string::npos;
}

TEST(ConcurrentSaveTest, TwoCopiesSavingAtOnceKeepBothSaves) {
    int lost = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt));
        TempFolder home;
        home.write("USER.CFG", save_loop::kFirstConfig);
        home.write("kalv_ext.tpl", save_loop::kFirstEdits);
        home.write("kalvenor.ini", save_loop::FirstSettings(home.path()));

        // Both wait on one pipe, so that closing it starts both saves at once.
        int go[2], ready[2];
        // Close-on-exec keeps the write end out of the children; a copy that inherited it would
        // hold its own input open and never see it end.
        ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
        ChildProcess copies[2];
        for (int copy = 0; copy < 2; ++copy)
            copies[copy].Start({.args = {KVR_SAVE_RACE, home.path(), std::to_string(copy)},
                                .input = go[0],
                                .output = ready[1]});
        close(go[0]);
        // With this end still open here, the read below would block forever if a copy died before
        // reporting, instead of reaching the end of the pipe.
        close(ready[1]);
        char byte = 0;
        int readyCopies = 0;
        while (readyCopies < 2 && read(ready[0], &byte, 1) == 1)
            readyCopies += byte == save_loop::kReady;
        close(go[1]);
        close(ready[0]);
        for (ChildProcess& copy : copies) {
            ASSERT_TRUE(copy.Started());
            const int status = copy.Wait();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        // Checked after the waits, so a copy that failed early is reported by its exit status
        // first.
        ASSERT_EQ(readyCopies, 2);

        const std::string config = home.read("USER.CFG");
        const std::string edits = home.read("kalv_ext.tpl");
        bool whole = Holds(config, std::string(save_loop::kFirstConfig)) &&
                     Holds(edits, std::string(save_loop::kFirstEdits));
        for (int copy = 0; copy < 2; ++copy) {
            const std::string name(save_loop::kRaceNames[copy]);
            const std::string stem(save_loop::kRaceStems[copy]);
            whole = whole && Holds(config, ":" + name + "\r\n" + stem + ";\r\n") &&
                    Holds(edits, stem + ":RxnName=" + name + "\r\n");
        }
        lost += !whole;
        // A lost save does not stop the test, so the remaining tries still run and the total is
        // printed.
        EXPECT_TRUE(whole) << config << edits;
    }
    std::printf("%d of %d tries lost a save\n", lost, kTries);
}

} // namespace

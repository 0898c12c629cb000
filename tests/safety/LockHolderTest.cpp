// A save while another copy of the program holds the file's lock in the middle of its own
// save: one that finishes soon, one stalled or stopped past the wait, one that dies holding
// it. Either both saves are kept or the second is refused with its message; never is one
// lost without a word.

#include "SaveLoop.h"

#include "catalogue/LList.h"
#include "configs/ConfigFile.h"
#include "settings/Options.h"
#include "support/ChildProcess.h"
#include "support/MessageRecorder.h"
#include "support/TempFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Holder { FinishesSoon, Stalled, Stopped, Dies };

void PrintTo(Holder holder, std::ostream* out) {
    constexpr const char* kNames[] = {"FinishesSoon", "Stalled", "Stopped", "Dies"};
    *out << kNames[static_cast<int>(holder)];
}

// The copy holding the lock, run through pipes on its standard input and output.
class HolderRun {
public:
    explicit HolderRun(const std::string& home) {
        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            return;
        process.Start({.args = {KVR_LOCK_HOLDER, home}, .input = input[0], .output = output[1]});
        close(input[0]);
        close(output[1]);
        toHolder = input[1];
        fromHolder = output[0];
    }
    ~HolderRun() {
        process.End();
        Release();
        if (fromHolder >= 0)
            close(fromHolder);
    }
    HolderRun(const HolderRun&) = delete;
    HolderRun& operator=(const HolderRun&) = delete;

    // True once it holds the lock and has read the file.
    bool WaitUntilHolding() {
        char event = 0;
        return process.Started() && read(fromHolder, &event, 1) == 1 && event == save_loop::kReady;
    }
    void Signal(int signal) const { process.Signal(signal); }
    // Lets it go on and save.
    void Release() {
        if (toHolder >= 0)
            close(toHolder);
        toHolder = -1;
    }
    int Wait() { return process.Wait(); }

private:
    ChildProcess process;
    int toHolder = -1;
    int fromHolder = -1;
};

bool Holds(const std::string& content, std::size_t copy) {
    return content.find(":" + std::string(save_loop::kRaceNames[copy]) + "\r\n" +
                        std::string(save_loop::kRaceStems[copy]) + ";\r\n") != std::string::npos;
}

class LockHolderTest : public ::testing::TestWithParam<Holder> {};

TEST_P(LockHolderTest, ASaveWhileAnotherCopyHoldsTheLockIsKeptOrRefusedWithItsMessage) {
    const Holder holder = GetParam();
    TempFolder home;
    home.write("USER.CFG", save_loop::kFirstConfig);
    home.write("kalvenor.ini", save_loop::FirstSettings(home.path()));
    Options options(home.path());
    LList ls(options);
    ls.ChooseNode(save_loop::kRaceStems[1]);

    HolderRun first(home.path());
    ASSERT_TRUE(first.WaitUntilHolding());
    std::optional<std::thread> releaser;
    switch (holder) {
    case Holder::FinishesSoon:
        releaser.emplace([&first] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            first.Release();
        });
        break;
    case Holder::Stalled:
        break;
    case Holder::Stopped:
        first.Signal(SIGSTOP);
        break;
    case Holder::Dies:
        first.Signal(SIGKILL);
        break;
    }

    MessageRecorder boxes;
    const SaveOutcome saved = SaveConfig(options, ls, save_loop::kRaceNames[1], nullptr);
    if (releaser)
        releaser->join();
    first.Signal(SIGCONT);
    first.Release();
    const int status = first.Wait();

    // The second waits for a holder that finishes soon or dies; one that stays past the
    // wait has it refused, as a stopped program may never go on.
    const bool firstSaves = holder != Holder::Dies;
    const bool secondSaves = holder == Holder::FinishesSoon || holder == Holder::Dies;
    EXPECT_EQ(WIFEXITED(status) && WEXITSTATUS(status) == 0, firstSaves) << status;
    EXPECT_EQ(saved, secondSaves ? SaveOutcome::Saved : SaveOutcome::WriteFailed);
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : boxes.shown)
        texts.push_back(box.text);
    EXPECT_EQ(texts, secondSaves ? std::vector<std::string>{}
                                 : std::vector<std::string>{"Another copy of Kalvenor 32 is "
                                                            "saving USER.CFG; try again."});
    const std::string config = home.read("USER.CFG");
    EXPECT_NE(config.find(save_loop::kFirstConfig), std::string::npos) << config;
    EXPECT_EQ(Holds(config, 0), firstSaves) << config;
    EXPECT_EQ(Holds(config, 1), secondSaves) << config;
}

INSTANTIATE_TEST_SUITE_P(Holders, LockHolderTest,
                         ::testing::Values(Holder::FinishesSoon, Holder::Stalled, Holder::Stopped,
                                           Holder::Dies),
                         [](const ::testing::TestParamInfo<Holder>& info) {
                             return ::testing::PrintToString(info.param);
                         });

} // namespace

// Ends the save loop with SIGKILL at random moments and checks after every kill that each
// file it keeps holds one whole content it may hold, never a torn or emptied one; ends it
// with the signals that ask a program to end, which must leave no temporary file.

#include "SaveLoop.h"
#include "review/ReviewLog.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kKills = 250;
// Long enough for a round: each save takes and releases its file's lock.
constexpr int kLongestDelayMicroseconds = 60000;
constexpr unsigned kSeed = 20240611;

// One run of the save loop, its standard output read through a pipe.
class SaveLoopRun {
public:
    SaveLoopRun(const std::string& home, const std::string& rounds) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> args{KVR_SAVE_LOOP, home};
        if (!rounds.empty())
            args.push_back(rounds);
        process.Start({.args = args, .output = fds[1]});
        close(fds[1]);
        output = fds[0];
    }
    ~SaveLoopRun() {
        process.End();
        if (output >= 0)
            close(output);
    }
    SaveLoopRun(const SaveLoopRun&) = delete;
    SaveLoopRun& operator=(const SaveLoopRun&) = delete;

    // False when the loop ended before it began saving.
    bool WaitUntilReady() { return process.Started() && ReadEvent() == save_loop::kReady; }

    void Kill() { Signal(SIGKILL); }
    void Signal(int signal) { process.Signal(signal); }

    // The wait status, once the process has ended.
    int Wait() { return process.Wait(); }

    // The rounds the process finished, from what it wrote before it ended.
    int RoundsDone() {
        int rounds = 0;
        for (int event = ReadEvent(); event >= 0; event = ReadEvent())
            rounds += event == save_loop::kRoundDone;
        return rounds;
    }

private:
    // The next byte, or -1 at the end of the output.
    int ReadEvent() {
        char event = 0;
        ssize_t got = 0;
        do
            got = read(output, &event, 1);
        while (got < 0 && errno == EINTR);
        return got == 1 ? event : -1;
    }

    ChildProcess process;
    int output = -1;
};

// A file of the home folder: its content before the first save and the two the loop
// alternates between.
struct WatchedFile {
    std::string name;
    std::string first;
    std::string saved[2];
    bool leftFirst = false;
    int seen[2] = {0, 0};
};

class KillTest : public ::testing::Test {
protected:
    KillTest() {
        home.write("USER.CFG", save_loop::kFirstConfig);
        home.write("kalv_ext.tpl", save_loop::kFirstEdits);
        home.write("kalvenor.ini", save_loop::FirstSettings(home.path()));

        const std::string config(save_loop::kFirstConfig);
        files.push_back(
            {"USER.CFG",
             config,
             {config + ":Week\r\nah_acbas;\r\n", config + ":Week\r\nah_alkox;ah_cthyd;\r\n"}});
        const std::string edits(save_loop::kFirstEdits);
        files.push_back(
            {"kalv_ext.tpl",
             edits,
             {edits + "ah_acbas:RxnName=Renamed A\r\n", edits + "ah_acbas:RxnName=Renamed B\r\n"}});
        files.push_back(
            {"kalvenor.ini", save_loop::FirstSettings(home.path()), {Settings(2), Settings(3)}});
    }

    // What the settings writer puts in the file for this home and speed.
    std::string Settings(int speed) const {
        const std::string folder = home.path();
        return "avi_path = " + folder + "\r\ndib_path = " + folder + "\r\nkvr_path = " + folder +
               "\r\nrxngrpR = 0\r\nrxngrpG = 0\r\nrxngrpB = 0\r\nshowGroupAndName = 1\r\n"
               "showReaction = 1\r\nshowMechanism = 1\r\nshowDetails = 1\r\ndetR = 0\r\n"
               "detG = 0\r\ndetB = 0\r\ndetspeed = " +
               std::to_string(speed) +
               "\r\nshowRxnInColor = 1\r\ninterleave = 0\r\ndScroll = H\r\n";
    }

    // Every entry of the home folder that is neither a watched file, the review log, nor
    // a temporary file or a lock file a killed writer left behind (the system let go of
    // its lock, and the next writer takes the file and removes it); counts the temporary
    // and lock files of the watched files.
    std::vector<std::string> StrayEntries(int& leftTemporaries) const {
        static const std::regex temporary(
            R"((kalvenor\.ini|USER\.CFG|kalv_ext\.tpl)\.(\w{6}|lock))");
        std::vector<std::string> stray;
        leftTemporaries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
            const std::string name = entry.path().filename().string();
            const bool watched = name == "USER.CFG" || name == "kalv_ext.tpl" ||
                                 name == "kalvenor.ini" || name == kReviewLogName ||
                                 name == std::string(kReviewLogName) + ".lock";
            if (std::regex_match(name, temporary))
                ++leftTemporaries;
            else if (!watched)
                stray.push_back(name);
        }
        return stray;
    }

    // Each file holds one of its whole contents, and never its first again once it left it.
    void ExpectWholeFiles() {
        for (WatchedFile& file : files) {
            const std::string content = home.read(file.name);
            if (content == file.saved[0] || content == file.saved[1]) {
                ++file.seen[content == file.saved[1]];
                file.leftFirst = true;
            } else {
                ASSERT_TRUE(content == file.first && !file.leftFirst)
                    << file.name << " holds neither its old nor its new content:\n"
                    << content;
            }
        }
    }

    TempFolder home;
    std::vector<WatchedFile> files;
};

TEST_F(KillTest, RoundsRunToTheirEndWriteTheContentsExpected) {
    SaveLoopRun run(home.path(), "3");
    ASSERT_TRUE(run.WaitUntilReady());
    EXPECT_EQ(run.RoundsDone(), 3);
    const int status = run.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Rounds 0 and 2 save the first of each pair, the edit alternating from the start.
    for (const WatchedFile& file : files)
        EXPECT_EQ(home.read(file.name), file.saved[0]) << file.name;
    const ReviewLogReading log = ReadReviewLog(home.file(kReviewLogName));
    ASSERT_EQ(log.reviews.size(), 3u);
    EXPECT_EQ(log.skippedLines, 0);
    EXPECT_EQ(log.reviews[1].grade, save_loop::kGrades[1]);
    int left = 0;
    EXPECT_EQ(StrayEntries(left), std::vector<std::string>{});
    EXPECT_EQ(left, 0) << "a temporary or lock file outlived its save";
}

TEST_F(KillTest, ASignalToEndFinishesTheSaveUnderWayAndLeavesNothingBehind) {
    constexpr int kRunsPerSignal = 20;
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> delay(0, kLongestDelayMicroseconds);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (int attempt = 0; attempt < kRunsPerSignal; ++attempt) {
            SCOPED_TRACE("signal " + std::to_string(signal) + ", run " + std::to_string(attempt));
            SaveLoopRun run(home.path(), "");
            ASSERT_TRUE(run.WaitUntilReady()) << "the save loop ended before saving";
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            run.Signal(signal);
            run.RoundsDone();
            const int status = run.Wait();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            ExpectWholeFiles();
            int left = 0;
            ASSERT_EQ(StrayEntries(left), std::vector<std::string>{});
            ASSERT_EQ(left, 0) << "a temporary or lock file was left behind";
        }
    }
}

TEST_F(KillTest, EveryFileIsWholeAfterAKillAtAnyMoment) {
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> delay(0, kLongestDelayMicroseconds);
    const auto started = std::chrono::steady_clock::now();
    int rounds = 0;
    int killsBeforeARound = 0;
    int leftTemporaries = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        SaveLoopRun run(home.path(), "");
        ASSERT_TRUE(run.WaitUntilReady()) << "the save loop ended before saving";
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        run.Kill();
        const int done = run.RoundsDone();
        const int status = run.Wait();
        // Anything but our kill is the loop's own failure, reported on standard error.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        rounds += done;
        killsBeforeARound += done == 0;

        ExpectWholeFiles();
        // Every finished round's review is in the log, and at most the one being written
        // when the kill came besides; never a line the reader cannot read.
        const ReviewLogReading log = ReadReviewLog(home.file(kReviewLogName));
        ASSERT_EQ(log.skippedLines, 0) << home.read(kReviewLogName);
        ASSERT_GE(static_cast<int>(log.reviews.size()), rounds);
        ASSERT_LE(static_cast<int>(log.reviews.size()), rounds + kill + 1);
        for (std::uint32_t stem = 0; stem < log.stems.Size(); ++stem)
            ASSERT_EQ(log.stems[stem], save_loop::kGradedStem);

        const std::vector<std::string> stray = StrayEntries(leftTemporaries);
        ASSERT_TRUE(stray.empty()) << "left behind: " << stray.front();
    }

    for (const WatchedFile& file : files) {
        EXPECT_GT(file.seen[0], 0) << file.name;
        EXPECT_GT(file.seen[1], 0) << file.name;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    std::printf("%d kills in %lld ms: %d rounds finished in all, %d kills before the first "
                "round ended, %d temporary or lock files left behind\n",
                kKills, static_cast<long long>(elapsed.count()), rounds, killsBeforeARound,
                leftTemporaries);
}

} // namespace

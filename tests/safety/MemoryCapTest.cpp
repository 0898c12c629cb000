// The files the program keeps, each grown by many megabytes of empty lines, read and saved
// under a cap on the process's memory: the readers hold only what the program keeps. The
// study settings, read whole, took 4 GB for 100 MB.

#include "SaveLoop.h"

#include "catalogue/LList.h"
#include "configs/ConfigFile.h"
#include "platform/MessageBox.h"
#include "review/Study.h"
#include "settings/Options.h"
#include "support/TempFolder.h"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kEmptyLines = 32u << 20;
constexpr rlim_t kMostExtraBytes = 100u << 20;

// The address space the process holds now.
rlim_t AddressSpace() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// In the child: everything a start and a save read, under the cap; the exit status tells
// which step went wrong.
[[noreturn]] void StartAndSaveUnderACap(const std::string& home) {
    const rlimit cap{AddressSpace() + kMostExtraBytes, AddressSpace() + kMostExtraBytes};
    if (setrlimit(RLIMIT_AS, &cap) != 0)
        _exit(9);
    SetMessageBoxHandler([](const MessageBoxRequest&) { return MsgAnswer::Ok; });
    Options options(home);
    if (options.detspeed != 4)
        _exit(10);
    LList ls(options);
    if (std::string(ls.GimmeRxnName("ah_acbas")) != "Read at the end")
        _exit(11);
    if (ListConfigNames(options) != std::vector<std::string>{"Other", "Last"})
        _exit(12);
    ls.ChooseNode("ah_alkox");
    if (SaveConfig(options, ls, "Other", nullptr) != SaveOutcome::Saved)
        _exit(13);
    if (!ls.WriteOutExts("Read at the end", ls.GimmeRxnsGroup("ah_acbas"), "Saved",
                         ls.GimmeRxnsGroup("ah_acbas"), ls.GetDetails("ah_acbas")) ||
        !ls.WriteChangesToKvr32Ext())
        _exit(14);
    const Study study(home, ls, [] { return *ParseReviewTime("2026-03-02T09:00:00Z"); });
    if (study.Settings().desiredRetention != 0.8 || study.CardOf("ah_alkox").reviews != 1)
        _exit(15);
    _exit(0);
}

TEST(MemoryCapTest, FilesOfManyEmptyLinesStartAndSaveWithinACap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any cap";
#endif
    TempFolder home;
    {
        const std::string empty(kEmptyLines, '\n');
        home.write("kalvenor.ini", save_loop::FirstSettings(home.path()) + empty + "detspeed=4\n");
        home.write("USER.CFG",
                   std::string(save_loop::kFirstConfig) + empty + ":Last\r\nah_acbas;\r\n");
        home.write("kalv_ext.tpl", std::string(save_loop::kFirstEdits) + empty +
                                       "ah_acbas:RxnName=Read at the end\r\n");
        home.write(kStudySettingsName, empty + "retention=0.80\r\n");
        home.write(kReviewLogName, empty + "2026-03-01T09:00:00Z ah_alkox Good\r\n");
    }
    EXPECT_EXIT(StartAndSaveUnderACap(home.path()), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(home.read("USER.CFG"), ":Other\r\nah_alkox;\r\n:Last\r\nah_acbas;\r\n");
}

} // namespace

// What may stand at the name of a file the program writes, or of its lock: a link to a
// file elsewhere, which is written where it lies so that the link goes on working, or
// something that is no file of the program's (a device, a FIFO, a folder, a dangling
// link), which no save touches and whose save fails with the file's message. And a write
// past the file-size limit, which fails like any other and cuts nothing.

#include "SaveLoop.h"

#include "catalogue/LList.h"
#include "configs/ConfigFile.h"
#include "platform/Files.h"
#include "review/ReviewLog.h"
#include "review/StudySettings.h"
#include "settings/Options.h"
#include "support/MessageRecorder.h"
#include "support/TempFolder.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The program on a home folder holding a file of each kind it writes, and a folder
// elsewhere for what the home's names may lead to.
class Program {
public:
    Program() : home(root.makeFolder("home")), elsewhere(root.makeFolder("elsewhere")) {
        for (const auto& [name, content] : Files())
            Put(name, content);
        options = std::make_unique<Options>(home);
        ls = std::make_unique<LList>(*options);
    }

    // Each file of the home and what it holds before a save.
    std::map<std::string, std::string> Files() const {
        return {{"kalvenor.ini", save_loop::FirstSettings(home)},
                {"USER.CFG", std::string(save_loop::kFirstConfig)},
                {"kalv_ext.tpl", std::string(save_loop::kFirstEdits)},
                {std::string(kStudySettingsName), "retention=0.90\r\nnewPerDay=10\r\n"},
                {std::string(kReviewLogName), "2026-03-01T09:00:00Z ah_acbas Good\r\n"}};
    }

    std::string InHome(std::string_view name) const { return JoinPath(home, name); }
    std::string Elsewhere(std::string_view name) const { return JoinPath(elsewhere, name); }
    void Put(std::string_view name, std::string_view content) const {
        ASSERT_TRUE(WriteFileAtomically(InHome(name), content));
    }

    // Every entry of both folders with its kind and, for a link, what it names.
    std::map<std::string, std::string> Entries() const {
        std::map<std::string, std::string> entries;
        for (const std::string& folder : {home, elsewhere})
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::string path = entry.path().string();
                struct stat status {};
                lstat(path.c_str(), &status);
                std::string kind =
                    std::to_string(status.st_mode & S_IFMT) + " " + std::to_string(status.st_rdev);
                if (S_ISLNK(status.st_mode))
                    kind += " -> " + std::filesystem::read_symlink(path).string();
                entries[path] = kind;
            }
        return entries;
    }

    TempFolder root;
    std::string home, elsewhere;
    MessageRecorder boxes;
    std::unique_ptr<Options> options;
    std::unique_ptr<LList> ls;
};

// A file the program writes and the save that writes it, true when the save reports
// success.
struct Writer {
    const char* name;
    // What the file holds after the save that it did not hold before.
    const char* saved;
    // The box the save shows when it fails; none where its caller tells the student.
    const char* failureBox;
    // Whether the save holds the file's lock.
    bool locks;
    std::function<bool(Program&)> save;
};

const Writer kWriters[] = {
    {"kalvenor.ini", "detspeed = 3", "Could not write to kalvenor.ini!", false,
     [](Program& program) {
         program.options->detspeed = 3;
         program.options->Save();
         return program.boxes.shown.empty();
     }},
    {"USER.CFG", ":Week\r\nah_acbas;\r\n", "Error writing to file", true,
     [](Program& program) {
         program.ls->ChooseNode("ah_acbas");
         return SaveConfig(*program.options, *program.ls, "Week", nullptr) == SaveOutcome::Saved;
     }},
    {"kalv_ext.tpl", "ah_acbas:RxnName=Renamed\r\n", nullptr, true,
     [](Program& program) {
         LList& ls = *program.ls;
         const std::string group = ls.GimmeRxnsGroup("ah_acbas");
         return ls.WriteOutExts(ls.GimmeRxnName("ah_acbas"), group, "Renamed", group,
                                ls.GetDetails("ah_acbas")) &&
                ls.WriteChangesToKvr32Ext();
     }},
    {"kalv_study.ini", "retention=0.85\r\nnewPerDay=5\r\n", nullptr, false,
     [](Program& program) {
         return WriteStudySettings(program.InHome(kStudySettingsName), StudySettings{0.85, 5});
     }},
    {"kalv_review.log", "2026-03-02T09:00:00Z ah_pccox Good\r\n", nullptr, true,
     [](Program& program) {
         return AppendReview(program.InHome(kReviewLogName),
                             {*ParseReviewTime("2026-03-02T09:00:00Z"), "ah_pccox", Grade::Good});
     }},
};

enum class AtTheName {
    LinkToAFile,
    LinkToADevice,
    LinkToAFifo,
    Device,
    Fifo,
    Folder,
    DanglingLink
};

void PrintTo(AtTheName kind, std::ostream* out) {
    constexpr const char* kNames[] = {"LinkToAFile", "LinkToADevice", "LinkToAFifo", "Device",
                                      "Fifo",        "Folder",        "DanglingLink"};
    *out << kNames[static_cast<int>(kind)];
}

class OwnFilesTest : public ::testing::TestWithParam<AtTheName> {
protected:
    // Puts the kind of entry under test at `name` of the home, in place of what was there;
    // an error text when this machine cannot make it.
    static std::string Make(const Program& program, const std::string& name) {
        const std::string path = program.InHome(name);
        const std::string link = "../elsewhere/" + std::filesystem::path(name).filename().string();
        std::filesystem::remove(path);
        int made = 0;
        switch (GetParam()) {
        case AtTheName::LinkToAFile:
            made = symlink(link.c_str(), path.c_str());
            break;
        case AtTheName::LinkToADevice:
            made = mknod(program.Elsewhere(name).c_str(), S_IFCHR | 0666, makedev(1, 3));
            made = made != 0 ? made : symlink(link.c_str(), path.c_str());
            break;
        case AtTheName::LinkToAFifo:
            made = mkfifo(program.Elsewhere(name).c_str(), 0666);
            made = made != 0 ? made : symlink(link.c_str(), path.c_str());
            break;
        case AtTheName::Device:
            made = mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3));
            break;
        case AtTheName::Fifo:
            made = mkfifo(path.c_str(), 0666);
            break;
        case AtTheName::Folder:
            made = mkdir(path.c_str(), 0777);
            break;
        case AtTheName::DanglingLink:
            made = symlink("../elsewhere/missing", path.c_str());
            break;
        }
        return made == 0 ? std::string() : std::strerror(errno);
    }
};

TEST_P(OwnFilesTest, EverySaveWritesOnlyTheProgramsOwnFiles) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        Program program;
        const std::string before = program.Files()[writer.name];
        if (GetParam() == AtTheName::LinkToAFile)
            std::filesystem::rename(program.InHome(writer.name), program.Elsewhere(writer.name));
        if (const std::string error = Make(program, writer.name); !error.empty())
            GTEST_SKIP() << "cannot make this entry here: " << error;
        const auto entries = program.Entries();

        const bool saved = writer.save(program);
        // Nothing left behind, nothing put in place of what was there.
        EXPECT_EQ(program.Entries(), entries);
        if (GetParam() == AtTheName::LinkToAFile) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(program.boxes.shown.size(), 0u);
            const std::string content = program.root.read("elsewhere/" + std::string(writer.name));
            EXPECT_NE(content.find(writer.saved), std::string::npos) << content;
            continue;
        }
        EXPECT_FALSE(saved);
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : program.boxes.shown)
            texts.push_back(box.text);
        EXPECT_EQ(texts, writer.failureBox ? std::vector<std::string>{writer.failureBox}
                                           : std::vector<std::string>{});
        // The other files are as they were.
        for (const auto& [name, content] : program.Files()) {
            if (name != writer.name) {
                EXPECT_EQ(program.root.read("home/" + name), content) << name;
            }
        }
    }
}

// A lock name is handled as a file's name: a link to a file is followed, anything else
// refuses the save at once rather than after a wait.
TEST_P(OwnFilesTest, ALockNameThatIsNoLockFileOfTheProgramsRefusesTheSave) {
    for (const Writer& writer : kWriters) {
        if (!writer.locks)
            continue;
        SCOPED_TRACE(writer.name);
        Program program;
        const std::string lock = std::string(writer.name) + ".lock";
        if (GetParam() == AtTheName::LinkToAFile)
            program.root.write("elsewhere/" + lock, "");
        if (const std::string error = Make(program, lock); !error.empty())
            GTEST_SKIP() << "cannot make this entry here: " << error;
        const auto entries = program.Entries();

        const bool saved = writer.save(program);
        EXPECT_EQ(program.Entries(), entries);
        const std::string content = program.root.read("home/" + std::string(writer.name));
        EXPECT_EQ(saved, GetParam() == AtTheName::LinkToAFile);
        EXPECT_EQ(content.find(writer.saved) != std::string::npos, saved) << content;
        EXPECT_EQ(program.boxes.shown.size(), !saved && writer.failureBox ? 1u : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, OwnFilesTest,
                         ::testing::Values(AtTheName::LinkToAFile, AtTheName::LinkToADevice,
                                           AtTheName::LinkToAFifo, AtTheName::Device,
                                           AtTheName::Fifo, AtTheName::Folder,
                                           AtTheName::DanglingLink),
                         [](const ::testing::TestParamInfo<AtTheName>& info) {
                             return ::testing::PrintToString(info.param);
                         });

// In the child: the save under a file-size limit below what it writes, with the signal
// the system sends past the limit as it is when a program starts; the exit status tells
// whether the save reported its failure.
[[noreturn]] void SaveUnderASizeLimit(const Writer& writer, Program& program) {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{8, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        _exit(9);
    _exit(writer.save(program) ? 1 : 0);
}

TEST(SizeLimitTest, ASavePastTheFileSizeLimitFailsAndCutsNothing) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        Program program;
        const auto entries = program.Entries();
        EXPECT_EXIT(SaveUnderASizeLimit(writer, program), ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(program.Entries(), entries);
        for (const auto& [name, content] : program.Files())
            EXPECT_EQ(program.root.read("home/" + name), content) << name;
    }
}

} // namespace

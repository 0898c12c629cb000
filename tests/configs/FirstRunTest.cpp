/*
 * Checks the settings and configurations a new home starts with against the program's own readers
 * and the reaction catalogue. The fixture copies both shipped files into a temporary home; the
 * tests then read them as the program would and expect no message box.
 */
#include "catalogue/LList.h"
#include "configs/ConfigFile.h"
#include "platform/Files.h"
#include "settings/Options.h"
#include "support/MessageRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// The settings and configurations a new student's home starts with.
std::string Shipped(const std::string& name) {
    // The substitute text holds no name line, so an absent USER.CFG fails the comparison of names.
    return ReadFileBytes(std::string(KVR_FIRST_RUN_DIR) + "/" + name).value_or("<missing>");
}

class FirstRunTest : public ::testing::Test {
protected:
    FirstRunTest() {
        home.makeFolder("dib");
        home.makeFolder("avi");
        home.write("kalvenor.ini", Shipped("kalvenor.ini"));
        home.write("USER.CFG", Shipped("USER.CFG"));
    }

    MessageRecorder boxes;
    TempFolder home;
};

TEST_F(FirstRunTest, StartsWithEveryPartCoveredAndNoMessage) {
    const Options options(home.path());
    EXPECT_FALSE(options.showGroupAndName);
    EXPECT_FALSE(options.showReaction);
    EXPECT_FALSE(options.showMechanism);
    EXPECT_FALSE(options.showDetails);
    EXPECT_EQ(options.kvr_path.str(), home.path());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FirstRunTest, OffersOneConfigurationPerGroupAndOneOfEveryReaction) {
    const Options options(home.path());
    LList ls(options);
    std::vector<std::string> expected;
    // Adds a group when it differs from the last one added, which relies on the list keeping the
    // reactions of a group together.
    for (const Node& node : ls.Reactions())
        if (expected.empty() || expected.back() != node.groupName.str())
            expected.push_back(node.groupName.str());
    const int everyReaction =
        static_cast<int>(std::distance(ls.Reactions().begin(), ls.Reactions().end()));
    // The name contains the catalogue's size, so adding a reaction means changing the shipped file
    // too.
    expected.push_back("All " + std::to_string(everyReaction) + " reactions");
    ASSERT_EQ(ListConfigNames(options), expected);

    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(LoadConfig(options, ls, name));
        const bool all = name == expected.back();
        for (const Node& node : ls.Reactions())
            EXPECT_EQ(node.chosen == 1, all || node.groupName.str() == name) << node.fileName.str();
    }
    // Written as the program writes it, so its first save keeps every line as it was.
    ConfigTable table;
    // Reading and writing back unchanged must reproduce the file byte for byte.
    ReadConfigTable(options, table);
    ASSERT_TRUE(WriteOut(options, table));
    EXPECT_EQ(home.read("USER.CFG"), Shipped("USER.CFG"));
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace

/*
 * Checks reading, listing, loading, saving and deleting configurations against a real USER.CFG in
 * a test home folder. Typically a test writes the file's bytes, marks reactions in the list, calls
 * the function and compares the resulting file, the chosen reactions and the recorded message
 * boxes. A line starting with a colon is a name; the lines up to the next name hold its reaction
 * stems, each ended by a semicolon. Editing works on a table of twenty lines, so many cases sit
 * right at that limit. The list keeps its choice between steps and ExpectBoxes empties the record,
 * so the order of steps matters.
 */
#include "configs/ConfigFile.h"

#include "catalogue/LList.h"
#include "platform/Files.h"
#include "support/FileSizeLimit.h"
#include "support/MessageRecorder.h"
#include "support/OrdinaryUser.h"
#include "support/TestHome.h"

#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// One message box a test expects. It has no field for the buttons, because ExpectBoxes demands a
// lone OK of every box.
struct Box {
    QObject* owner;
    std::string text;
    std::string caption;
    MsgIcon icon;
};

// Flattens a box into one string, so that a failed comparison prints readable text. The owner is
// reduced to present or absent; ExpectBoxes checks separately that it is the dialog.
std::string Describe(QObject* owner, const std::string& text, const std::string& caption,
                     MsgIcon icon) {
    return std::string(owner ? "owned" : "no owner") + " | " + text + " | " + caption + " | icon " +
           std::to_string(static_cast<int>(icon));
}

const std::string kUserCfg = "USER.CFG";

// `count` configurations named "Config 1" and on, each with one reaction.
std::string Configs(int count) {
    // Each configuration takes two lines, so Configs(10) fills the twenty-line table exactly. A
    // shorter result is a prefix of a longer one, which lets tests cut with substr:
    // Configs(11).substr(Configs(10).size()) is Config 11 alone.
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += ":Config " + std::to_string(i) + "\r\nah_acbas;\r\n";
    return bytes;
}

class ConfigFileTest : public ::testing::Test {
protected:
    // Must stay declared before ls and options, which are initialised from home.options; members
    // are built in the order of declaration.
    TestHome home;
    MessageRecorder boxes;
    LList ls{*home.options};
    // Refers to the object home.options points to, so a test that changes home.options->kvr_path
    // changes what the functions under test are given.
    const Options& options = *home.options;
    QObject dialog;

    // Expected without an owner, since the functions that only read take no dialog; saving and
    // deleting show it ownerless too.
    const Box unreadLines{nullptr,
                          "Max number of lines allowed in config file is 20.  Following lines "
                          "were not read.",
                          "Notice", MsgIcon::Information};
    const Box tooMany{&dialog, "Too many entries in user.cfg.  Configuration not saved", "Notice",
                      MsgIcon::Information};
    const Box nothingToSave{&dialog, "Nothing to save, as no reactions are currently selected",
                            "Attention", MsgIcon::Warning};
    const Box corrupt{&dialog, "USER.CFG is corrupt.  Cannot read in configuration.", "Error",
                      MsgIcon::Warning};
    // LoadConfig takes no dialog either, so this box has no owner.
    const Box nothingSelected{nullptr, "Nothing selected in configuration", "Error", MsgIcon::None};
    // Has no owner even when SaveConfig or DeleteConfig was handed the dialog.
    const Box writeError{nullptr, "Error writing to file", "Oops!", MsgIcon::Warning};

    void WriteFile(std::string_view bytes) const { home.folder.write(kUserCfg, bytes); }
    std::string File() const { return home.folder.read(kUserCfg); }

    // Sets the flag on every reaction, so stems left out are deselected and an empty list clears
    // the whole choice. A stem missing from the catalogue has no effect.
    void Choose(const std::vector<std::string>& stems) {
        for (Node& p : ls.Reactions())
            p.chosen = std::find(stems.begin(), stems.end(), p.fileName.str()) != stems.end();
    }

    // Returns the stems in list order, whatever order they were chosen in, so expected values must
    // be written in that order too.
    std::vector<std::string> Chosen() const {
        std::vector<std::string> stems;
        for (const Node& p : ls.Reactions())
            if (p.chosen)
                stems.push_back(p.fileName.str());
        return stems;
    }

    // Boxes with an owner must be owned by the dialog, and every box has only OK.
    void ExpectBoxes(const std::vector<Box>& expected) {
        // Compares number, order and content of the boxes shown since the last call, then clears
        // the record. Skipping a call would leave its boxes to be counted in the next one.
        std::vector<std::string> shown, wanted;
        for (const MessageBoxRequest& box : boxes.shown) {
            EXPECT_TRUE(box.owner == nullptr || box.owner == &dialog);
            EXPECT_EQ(box.buttons, MsgButtons::Ok);
            shown.push_back(Describe(box.owner, box.text, box.caption, box.icon));
        }
        for (const Box& box : expected)
            wanted.push_back(Describe(box.owner, box.text, box.caption, box.icon));
        EXPECT_EQ(shown, wanted);
        boxes.shown.clear();
    }
};

TEST_F(ConfigFileTest, WritesTheExampleFileExactly) {
    // Given against list order on purpose: the file must still read ah_acbas;ah_pccox; because
    // saving follows the list. The second save below goes after the first.
    Choose({"ah_pccox", "ah_acbas"});
    EXPECT_EQ(SaveConfig(options, ls, "Week 1", &dialog), SaveOutcome::Saved);
    Choose({"ah_pccox", "ah_2ndox"});
    EXPECT_EQ(SaveConfig(options, ls, "Oxidations", &dialog), SaveOutcome::Saved);
    EXPECT_EQ(File(), ":Week 1\r\nah_acbas;ah_pccox;\r\n:Oxidations\r\nah_2ndox;ah_pccox;\r\n");
    ExpectBoxes({});
}

TEST_F(ConfigFileTest, WriteOutSkipsFreeLines) {
    ConfigTable table;
    // Filled first, so that the comparison proves Initialize empties every line and does not
    // merely leave a new table as it was.
    table.fill("x");
    Initialize(table);
    EXPECT_EQ(table, ConfigTable{});
    table[3] = ":A";
    table[7] = "ah_acbas;";
    table[19] = ":B";
    EXPECT_TRUE(WriteOut(options, table));
    EXPECT_EQ(File(), ":A\r\nah_acbas;\r\n:B\r\n");
    ExpectBoxes({});
}

// Ten configurations of two lines fill the table with nothing left unread, so reading shows no
// notice. A new name then finds no room and leaves the file untouched, while an existing name
// reuses its own two lines and can still be saved.
TEST_F(ConfigFileTest, TwentyLinesHoldTenConfigurations) {
    const std::string full = Configs(10);
    WriteFile(full);

    ConfigTable table;
    ReadConfigTable(options, table);
    EXPECT_EQ(table[18], ":Config 10");
    EXPECT_EQ(table[19], "ah_acbas;");
    std::vector<std::string> names;
    for (int i = 1; i <= 10; ++i)
        names.push_back("Config " + std::to_string(i));
    EXPECT_EQ(LoadUpCombo(options, 35), names);
    EXPECT_EQ(ListConfigNames(options), names);
    ExpectBoxes({});

    Choose({"ha_sn1"});
    EXPECT_EQ(SaveConfig(options, ls, "Config 11", &dialog), SaveOutcome::TableFull);
    ExpectBoxes({tooMany});
    EXPECT_EQ(File(), full);

    EXPECT_EQ(SaveConfig(options, ls, "Config 10", &dialog), SaveOutcome::Saved);
    ExpectBoxes({});
    EXPECT_EQ(File(), Configs(9) + ":Config 10\r\nha_sn1;\r\n");
}

TEST_F(ConfigFileTest, NineteenLinesTakeNoNewNameButAnExistingOne) {
    // The last reaction list goes on over a second line.
    const std::string nineteen = Configs(9) + "ha_e2;\r\n";
    struct Case {
        const char* name;
        SaveOutcome outcome;
        std::string file;
    };
    // Nine pairs and the extra line make 19, leaving one free line where a new name needs two.
    // Config 2 already has its lines; the expected file joins Configs(1), the new pair and
    // everything behind the old Config 2.
    const Case cases[] = {
        {"Config 10", SaveOutcome::TableFull, nineteen},
        {"Config 2", SaveOutcome::Saved,
         Configs(1) + ":Config 2\r\nha_sn1;\r\n" + nineteen.substr(Configs(2).size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(nineteen);
        Choose({"ha_sn1"});
        EXPECT_EQ(SaveConfig(options, ls, c.name, &dialog), c.outcome);
        EXPECT_EQ(File(), c.file);
        if (c.outcome == SaveOutcome::TableFull)
            ExpectBoxes({tooMany});
        else
            ExpectBoxes({});
    }
}

TEST_F(ConfigFileTest, SavingUnderAnExistingNameReplacesOnlyItsReactionLine) {
    WriteFile(
        ":Week 1\r\nah_acbas;ah_pccox;\r\n:Oxidations\r\nah_2ndox;ah_pccox;\r\n:Last\r\nha_e2;"
        "\r\n");
    Choose({"ha_sn1", "ah_acbas"});
    EXPECT_EQ(SaveConfig(options, ls, "Oxidations", &dialog), SaveOutcome::Saved);
    EXPECT_EQ(
        File(),
        ":Week 1\r\nah_acbas;ah_pccox;\r\n:Oxidations\r\nah_acbas;ha_sn1;\r\n:Last\r\nha_e2;\r\n");
    ExpectBoxes({});
}

TEST_F(ConfigFileTest, NamesDifferingInCaseOrSpacesAreDifferent) {
    const std::string file = ":Week 1\r\nah_acbas;\r\n";
    WriteFile(file);
    Choose({"ha_sn1"});
    // Names are compared exactly, so both saves add an entry instead of replacing Week 1, and the
    // trailing space is kept in the file.
    EXPECT_EQ(SaveConfig(options, ls, "week 1", &dialog), SaveOutcome::Saved);
    EXPECT_EQ(SaveConfig(options, ls, "Week 1 ", &dialog), SaveOutcome::Saved);
    const std::string three = file + ":week 1\r\nha_sn1;\r\n:Week 1 \r\nha_sn1;\r\n";
    EXPECT_EQ(File(), three);

    // Matches none of the three names; nothing is removed and no box tells of it.
    DeleteConfig(options, "WEEK 1", &dialog);
    EXPECT_EQ(File(), three);
    EXPECT_TRUE(LoadConfig(options, ls, "Week 1"));
    EXPECT_EQ(Chosen(), std::vector<std::string>{"ah_acbas"});
    EXPECT_TRUE(LoadConfig(options, ls, "week 1"));
    EXPECT_EQ(Chosen(), std::vector<std::string>{"ha_sn1"});
    ExpectBoxes({});
}

// The limit counts characters and is exclusive: with 35, names of up to 34 are listed. The
// accented letter takes two bytes but counts once, so that name passes. With 34 just the empty
// name, from a line holding a lone colon, is left. ListConfigNames has no such limit.
TEST_F(ConfigFileTest, EditingDialogsListOnlyNamesShorterThanTheLimit) {
    const std::string n34(34, 'n');
    const std::string n35(35, 'n');
    // 34 characters shown, 35 bytes.
    const std::string accented = "\xC3\xA9" + std::string(33, 'e');
    WriteFile(":" + n34 + "\r\nah_acbas;\r\n:" + n35 + "\r\nah_acbas;\r\n:" + accented +
              "\r\nah_acbas;\r\n:\r\nah_acbas;\r\n");
    EXPECT_EQ(LoadUpCombo(options, 35), (std::vector<std::string>{n34, accented, ""}));
    EXPECT_EQ(LoadUpCombo(options, 34), std::vector<std::string>{""});
    EXPECT_EQ(ListConfigNames(options), (std::vector<std::string>{n34, n35, accented, ""}));
    ExpectBoxes({});
}

TEST_F(ConfigFileTest, RewritesDropBlankLines) {
    const std::string blanks = "\r\n:A\r\n\r\nah_acbas;\r\n\r\n\n:B\r\nha_e2;\r\n\r\n";
    struct Case {
        const char* what;
        // Held as a function so that it runs inside the loop, after the file has been written
        // afresh for its case.
        std::function<void()> edit;
        std::string file;
    };
    // Deleting a name that is not there still rewrites the file, which is why the blank lines
    // vanish in the first case too.
    const Case cases[] = {
        {"delete a missing name", [&] { DeleteConfig(options, "C", &dialog); },
         ":A\r\nah_acbas;\r\n:B\r\nha_e2;\r\n"},
        {"delete", [&] { DeleteConfig(options, "A", &dialog); }, ":B\r\nha_e2;\r\n"},
        {"save over", [&] { SaveConfig(options, ls, "A", &dialog); },
         ":A\r\nha_sn1;\r\n:B\r\nha_e2;\r\n"},
        {"save new", [&] { SaveConfig(options, ls, "C", &dialog); },
         ":A\r\nah_acbas;\r\n:B\r\nha_e2;\r\n:C\r\nha_sn1;\r\n"},
    };
    Choose({"ha_sn1"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(blanks);
        c.edit();
        EXPECT_EQ(File(), c.file);
        ExpectBoxes({});
    }
}

TEST_F(ConfigFileTest, UnknownStemsArePassedOverOnLoad) {
    // Holds an unknown stem, an empty one between two semicolons, and ha_sn1x, which merely begins
    // with a known stem. A match must be on the whole stem.
    WriteFile(":A\r\nah_acbas;gone;;ha_sn1;ha_sn1x;\r\n");
    // This earlier choice must be gone after the load, which replaces the selection and does not
    // add to it.
    Choose({"ha_e2"});
    EXPECT_TRUE(LoadConfig(options, ls, "A"));
    EXPECT_EQ(Chosen(), (std::vector<std::string>{"ah_acbas", "ha_sn1"}));
    // Saving writes the stems chosen in the list, so the unknown ones disappear from the file at
    // this point.
    EXPECT_EQ(SaveConfig(options, ls, "A", &dialog), SaveOutcome::Saved);
    EXPECT_EQ(File(), ":A\r\nah_acbas;ha_sn1;\r\n");
    ExpectBoxes({});
}

TEST_F(ConfigFileTest, LoadGathersTheLinesUpToTheNextName) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> chosen;
    };
    // Lines are joined with nothing between them, so ah_ac and bas; become one stem. The joined
    // text must stay below 5000 characters: 4984 semicolons and ah_acbas; make 4993, ha_sn1; would
    // bring it to exactly 5000 and is skipped, and ha_e1; ends at 4999 and is taken. One leading
    // colon marks a name, so :::A; is the name ::A; and not A.
    const Case cases[] = {
        {"one line", ":A\r\nah_acbas;ha_sn1;\r\n:B\r\nha_e2;\r\n", {"ah_acbas", "ha_sn1"}},
        {"split over lines with blank ones between",
         ":A\r\nah_ac\r\n\r\nbas;\r\nha_sn1;\r\n\r\n:B\r\nha_e2;\r\n",
         {"ah_acbas", "ha_sn1"}},
        {"line feeds alone", ":A\nah_acbas;\nha_sn1;\n:B\nha_e2;\n", {"ah_acbas", "ha_sn1"}},
        {"last line without a line end",
         ":B\r\nha_e2;\r\n:A\r\nah_acbas;ha_sn1;",
         {"ah_acbas", "ha_sn1"}},
        // Read as 4998 characters and one more, which together stay below 5000.
        {"a line of 4999 characters",
         ":A\r\n" + std::string(4992, ';') + "ha_sn1;\r\n",
         {"ha_sn1"}},
        {"a line that would reach 5000 is passed over, a shorter one still fits",
         ":A\r\n" + std::string(4984, ';') + "ah_acbas;\r\nha_sn1;\r\nha_e1;\r\n:B\r\nah_pi2;\r\n",
         {"ah_acbas", "ha_e1"}},
        {"the first of two equal names", ":A\r\nah_acbas;\r\n:A\r\nha_sn1;\r\n", {"ah_acbas"}},
        {"a name with colons and semicolons",
         ":B\r\nha_e2;\r\n:::A;\r\nha_e1;\r\n:A\r\nha_sn1;",
         {"ha_sn1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(c.file);
        // Neither stem belongs to configuration A, so one that survives the load, or comes in from
        // B, shows up in the comparison.
        Choose({"ha_e2", "ah_pi2"});
        EXPECT_TRUE(LoadConfig(options, ls, "A"));
        EXPECT_EQ(Chosen(), c.chosen);
        ExpectBoxes({});
    }
}

TEST_F(ConfigFileTest, LoadWithoutReactionsChangesNothing) {
    // Configuration A is followed by another name, by blank lines or by the end of the file; in
    // the last text it is absent, as a differs from A. All of them give the same box and keep the
    // earlier choice.
    const std::string files[] = {
        ":A\r\n:B\r\nha_e2;\r\n",     ":A\r\n\r\n\r\n:B\r\nha_e2;\r\n",
        ":B\r\nha_e2;\r\n:A\r\n",     ":B\r\nha_e2;\r\n:A",
        ":B\r\nha_e2;\r\n:A\r\n\r\n", ":B\r\nha_e2;\r\n:a\r\nah_acbas;\r\n",
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        WriteFile(file);
        Choose({"ah_pi2"});
        EXPECT_FALSE(LoadConfig(options, ls, "A"));
        EXPECT_EQ(Chosen(), std::vector<std::string>{"ah_pi2"});
        ExpectBoxes({nothingSelected});
    }
}

TEST_F(ConfigFileTest, AMissingFileIsEmptyAndOnlySavingCreatesIt) {
    ConfigTable table;
    // Leftover text that reading must clear, even when there is no file to read.
    table[0] = "stale";
    ReadConfigTable(options, table);
    EXPECT_EQ(table, ConfigTable{});
    EXPECT_TRUE(LoadUpCombo(options, 35).empty());
    EXPECT_TRUE(ListConfigNames(options).empty());
    Choose({"ah_pi2"});
    // Fails without a box, unlike a file that exists but has no reactions under the name.
    EXPECT_FALSE(LoadConfig(options, ls, "A"));
    EXPECT_EQ(Chosen(), std::vector<std::string>{"ah_pi2"});
    ExpectBoxes({});
    EXPECT_FALSE(home.folder.exists(kUserCfg));

    EXPECT_EQ(SaveConfig(options, ls, "A", &dialog), SaveOutcome::Saved);
    EXPECT_EQ(File(), ":A\r\nah_pi2;\r\n");
    ExpectBoxes({});
}

TEST_F(ConfigFileTest, DeletingAMissingFileLeavesAnEmptyOne) {
    // Nothing can match here, yet neither the absent file nor the absent name is reported.
    DeleteConfig(options, "A", &dialog);
    EXPECT_EQ(File(), "");
    ExpectBoxes({});
}

TEST_F(ConfigFileTest, EditingReadersHoldTheFirstTwentyLines) {
    // 22 lines; blank ones do not count towards the 20.
    WriteFile("\r\n" + Configs(5) + "\r\n\r\n" + Configs(11).substr(Configs(5).size()));
    ConfigTable table;
    ReadConfigTable(options, table);
    ExpectBoxes({unreadLines});
    EXPECT_EQ(table[0], ":Config 1");
    EXPECT_EQ(table[19], "ah_acbas;");
    EXPECT_EQ(table[18], ":Config 10");

    // Lines not read stay, as they were, after the lines rewritten.
    Choose({"ha_sn1"});
    EXPECT_EQ(SaveConfig(options, ls, "Config 1", &dialog), SaveOutcome::Saved);
    ExpectBoxes({unreadLines});
    EXPECT_EQ(File(), ":Config 1\r\nha_sn1;\r\n" + Configs(11).substr(Configs(1).size()));

    // Twenty non-empty lines and blank ones among them: everything was read.
    WriteFile("\r\n" + Configs(5) + "\r\n" + Configs(10).substr(Configs(5).size()));
    // Blank lines do not use up the table, so the notice must depend on unread text and not on the
    // number of lines in the file.
    ReadConfigTable(options, table);
    ExpectBoxes({});
}

TEST_F(ConfigFileTest, LinesPastTheTwentyLiveThroughEverySave) {
    // 24 lines, the last of them cut into pieces when read, without a line end.
    const std::string longLine(12000, 'x');
    const std::string unread = ":Config 11\r\nah_acbas;\r\n:Config 12\r\n" + longLine;
    WriteFile(Configs(10) + unread);
    EXPECT_EQ(ListConfigNames(options).size(), 12u);

    Choose({"ha_sn1"});
    EXPECT_EQ(SaveConfig(options, ls, "Config 3", &dialog), SaveOutcome::Saved);
    // Config 12 lies beyond the table and therefore counts as a new name, for which the full table
    // has no room.
    EXPECT_EQ(SaveConfig(options, ls, "Config 12", &dialog), SaveOutcome::TableFull);
    DeleteConfig(options, "Config 1", &dialog);
    DeleteConfig(options, "Config 12", &dialog);
    // Each of the four calls reads the file and gives the notice; the refused save adds its own
    // box after it.
    ExpectBoxes({unreadLines, unreadLines, tooMany, unreadLines, unreadLines});

    std::string kept = Configs(10).substr(Configs(1).size());
    // The inner find skips to Config 3, since every configuration has the same reaction line; 8 is
    // the length of ah_acbas.
    kept.replace(kept.find("ah_acbas", kept.find(":Config 3")), 8, "ha_sn1");
    // Compared by hand so that a failure prints the first 400 characters and not the line of
    // 12000.
    EXPECT_TRUE(File() == kept + unread) << File().substr(0, 400);
    EXPECT_EQ(ListConfigNames(options).size(), 11u);
}

TEST_F(ConfigFileTest, AFileThatCannotBeReadIsNeverReplaced) {
    WriteFile(Configs(2));
    const std::string path = home.folder.file(kUserCfg);
    // Leaves the owner write permission alone: a new file could be written, so only the failed
    // read can stop the old one from being replaced.
    ASSERT_EQ(chmod(path.c_str(), S_IWUSR), 0);
    {
        // A privileged user reads the file whatever its mode says, so the test acts as an ordinary
        // one and is skipped where that is impossible.
        const AsOrdinaryUser user({home.folder.path(), path});
        if (!user.error().empty())
            GTEST_SKIP() << "cannot act as an ordinary user here: " << user.error();
        ASSERT_FALSE(ReadFileBytes(path)) << "the file can still be read";
        Choose({"ha_sn1"});
        EXPECT_EQ(SaveConfig(options, ls, "Config 3", &dialog), SaveOutcome::WriteFailed);
        // Must fail too. Treating the unreadable file as empty would write back an empty table and
        // lose both configurations.
        DeleteConfig(options, "Not there", &dialog);
        ExpectBoxes({writeError, writeError});
    }
    ASSERT_EQ(chmod(path.c_str(), S_IRUSR | S_IWUSR), 0);
    EXPECT_EQ(File(), Configs(2));
}

TEST_F(ConfigFileTest, ComboCountsBlankLinesAmongTheTwenty) {
    // The name line of Config 10 is line 21.
    WriteFile("\r\n\n" + Configs(10));
    const auto names = LoadUpCombo(options, 35);
    ExpectBoxes({unreadLines});
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names.back(), "Config 9");
    // The start-up chooser reads every line.
    WriteFile(Configs(30));
    EXPECT_EQ(ListConfigNames(options).size(), 30u);
    ExpectBoxes({});
}

TEST_F(ConfigFileTest, LongLinesAreReadAsSeveralLines) {
    // The rest of a long line is a line of its own, here a name line.
    WriteFile(":A\r\n" + std::string(4998, 'x') + ":B\r\n");
    EXPECT_EQ(ListConfigNames(options), (std::vector<std::string>{"A", "B"}));
    ConfigTable table;
    ReadConfigTable(options, table);
    // A piece holds at most 4998 characters, so the x's fill one table line and the remaining :B
    // starts the next.
    EXPECT_EQ(table[1].size(), 4998u);
    EXPECT_EQ(table[2], ":B");
}

TEST_F(ConfigFileTest, DeleteRemovesTheNameAndItsReactionLine) {
    struct Case {
        const char* what;
        std::string file;
        const char* name;
        std::string after;
        bool corrupt;
    };
    const Case cases[] = {
        {"a configuration", ":A\r\nah_acbas;\r\n:B\r\nha_e2;\r\n", "A", ":B\r\nha_e2;\r\n", false},
        {"the first of two equal names", ":A\r\nah_acbas;\r\n:A\r\nha_e2;\r\n", "A",
         ":A\r\nha_e2;\r\n", false},
        {"a name with colons and semicolons", ":::A;\r\nah_acbas;\r\n:A\r\nha_e2;\r\n", "::A;",
         ":A\r\nha_e2;\r\n", false},
        {"followed by a name line", ":A\r\n:B\r\nha_e2;\r\n", "A", ":B\r\nha_e2;\r\n", true},
        {"on line 20", Configs(9) + "ha_e2;\r\n:Z\r\n", "Z", Configs(9) + "ha_e2;\r\n", true},
        {"last in the file", ":B\r\nha_e2;\r\n:A\r\n", "A", ":B\r\nha_e2;\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(c.file);
        DeleteConfig(options, c.name, &dialog);
        EXPECT_EQ(File(), c.after);
        if (c.corrupt)
            ExpectBoxes({corrupt});
        else
            ExpectBoxes({});
    }
}

TEST_F(ConfigFileTest, SaveWithNothingChosenWritesNothing) {
    struct Case {
        const char* name;
        std::string file;
        SaveOutcome outcome;
    };
    // Covers existing and new names, with and without a reaction line. In the last case both
    // refusals apply, and the full table must win.
    const Case cases[] = {
        {"A", ":A\r\nah_acbas;\r\n", SaveOutcome::NothingSelected},
        {"B", ":A\r\nah_acbas;\r\n", SaveOutcome::NothingSelected},
        {"B", ":A\r\n:C\r\nha_e2;\r\n", SaveOutcome::NothingSelected},
        {"A", ":A\r\n:C\r\nha_e2;\r\n", SaveOutcome::NothingSelected},
        // A full file is reported first.
        {"B", Configs(10), SaveOutcome::TableFull},
    };
    Choose({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + c.file);
        WriteFile(c.file);
        EXPECT_EQ(SaveConfig(options, ls, c.name, &dialog), c.outcome);
        EXPECT_EQ(File(), c.file);
        ExpectBoxes({c.outcome == SaveOutcome::TableFull ? tooMany : nothingToSave});
    }
}

// A name line without its reaction line (a file not written by this program) gets one
// right after it, so no name appears twice and the others stay as they are.
TEST_F(ConfigFileTest, SaveMendsANameLineWithoutReactionLine) {
    // 1 + 18 + 1 = 20 lines, so there is no free line to move the others down by one.
    const std::string fullBehindA = ":A\r\n" + Configs(9) + "ha_e2;\r\n";
    struct Case {
        const char* what;
        std::string file;
        SaveOutcome outcome;
        std::string after;
    };
    const Case cases[] = {
        {"followed by a name line", ":A\r\n:B\r\nha_e2;\r\n", SaveOutcome::Saved,
         ":A\r\nha_sn1;\r\n:B\r\nha_e2;\r\n"},
        {"last in the file", ":B\r\nha_e2;\r\n:A\r\n", SaveOutcome::Saved,
         ":B\r\nha_e2;\r\n:A\r\nha_sn1;\r\n"},
        {"last on line 19", Configs(9) + ":A\r\n", SaveOutcome::Saved,
         Configs(9) + ":A\r\nha_sn1;\r\n"},
        {"no free line", fullBehindA, SaveOutcome::TableFull, fullBehindA},
        {"on line 20", Configs(9) + "ha_e2;\r\n:A\r\n", SaveOutcome::TableFull,
         Configs(9) + "ha_e2;\r\n:A\r\n"},
    };
    Choose({"ha_sn1"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(c.file);
        EXPECT_EQ(SaveConfig(options, ls, "A", &dialog), c.outcome);
        EXPECT_EQ(File(), c.after);
        if (c.outcome == SaveOutcome::TableFull)
            ExpectBoxes({tooMany});
        else
            ExpectBoxes({});
    }
}

TEST_F(ConfigFileTest, ALongNameIsCutToTheLine) {
    Choose({"ha_sn1"});
    EXPECT_EQ(SaveConfig(options, ls, std::string(6000, 'n'), &dialog), SaveOutcome::Saved);
    // The colon and 4998 characters make 4999, the longest line that stays below 5000.
    EXPECT_EQ(File(), ":" + std::string(4998, 'n') + "\r\nha_sn1;\r\n");
}

TEST_F(ConfigFileTest, AFailedWriteKeepsTheOldFileAndIsReported) {
    const std::string old = ":A\r\nah_acbas;\r\n:B\r\nha_e2;\r\n";
    WriteFile(old);
    Choose({"ha_sn1"});
    SaveOutcome outcome;
    {
        // Both edits produce more than 4 bytes, so neither write can finish. Each limit sits in
        // its own block and is gone before the results are checked.
        FileSizeLimit limit(4);
        outcome = SaveConfig(options, ls, "A", &dialog);
    }
    EXPECT_EQ(outcome, SaveOutcome::WriteFailed);
    ExpectBoxes({writeError});
    {
        FileSizeLimit limit(4);
        DeleteConfig(options, "A", &dialog);
    }
    ExpectBoxes({writeError});
    EXPECT_EQ(File(), old);
}

TEST_F(ConfigFileTest, WritingWhereNoFileCanBeIsReported) {
    struct Case {
        const char* what;
        std::function<void()> setup;
    };
    // The setups add up: the folder made by the first case is still there during the second, which
    // points the options at another path.
    const Case cases[] = {
        {"the file's name is a folder", [&] { home.folder.makeFolder(kUserCfg); }},
        {"the home folder is gone", [&] { home.options->kvr_path = home.folder.file("gone"); }},
    };
    Choose({"ha_sn1"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        EXPECT_EQ(SaveConfig(options, ls, "A", &dialog), SaveOutcome::WriteFailed);
        ExpectBoxes({writeError});
        EXPECT_FALSE(WriteOut(options, ConfigTable{}));
        ExpectBoxes({writeError});
    }
    // The failed writes must not have removed the folder or put a file in its place.
    EXPECT_TRUE(FolderExists(home.folder.file(kUserCfg)));
}

} // namespace

/*
 * Checks how a reaction list is built from a table of text rows and how it then answers lookups by
 * stem, name and group. Rows become a chain of nodes closed by an end node, with a hash index over
 * the stems beside it. The fixture tests use the built-in table and edit nodes directly where they
 * need a changed list. The loader tests bring small tables of their own, and a damaged table has
 * to end the process.
 */
#include "catalogue/LList.h"

#include "support/MessageRecorder.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// Members are built in the order written, so home has to stand before ls, whose initializer reads
// its options. boxes also exists before the table is loaded.
class LListTest : public ::testing::Test {
protected:
    TestHome home;
    MessageRecorder boxes;
    LList ls{*home.options};

    // Positions count from 1, so At(1) is the head and At(35) is the end node of the built-in
    // table. There is no bounds check: a larger position follows a null link.
    Node* At(int position) {
        Node* p = ls.head;
        for (int i = 1; i < position; ++i)
            p = p->next;
        return p;
    }
};

std::vector<std::string> Stems(const LList& ls) {
    std::vector<std::string> stems;
    for (const Node& p : ls.Reactions())
        stems.push_back(p.fileName.str());
    return stems;
}

// A slot is less than the size passed in, so 75 for "end" is the last of 76. The byte 0xE9 is -23
// when signed, which modulo 2^31 gives 2147483625 and not 233.
TEST(HashTest, GivesTheDocumentedSlots) {
    EXPECT_EQ(Hash("abc", 76), 64u);
    EXPECT_EQ(Hash("ah_acbas", 76), 20u);
    EXPECT_EQ(Hash("end", 76), 75u);
    EXPECT_EQ(Hash("ah_sngas", 76), 34u);
    EXPECT_EQ(Hash("et_clacd", 76), 63u);
    // High bytes widen as negative numbers.
    EXPECT_EQ(Hash("\xE9", 1u << 31), static_cast<unsigned>(-23) % (1u << 31));
}

TEST_F(LListTest, LoadsTheBuiltInTable) {
    const auto stems = Stems(ls);
    ASSERT_EQ(stems.size(), 34u);
    EXPECT_EQ(stems.front(), "ah_acbas");
    EXPECT_EQ(stems.back(), "ha_sn1");
    EXPECT_EQ(ls.GimmeNumberOfGroups(), 4);
    EXPECT_EQ(ls.bookmark, ls.head);
    EXPECT_STREQ(ls.GimmeCurrRxnName(), "Acid-base properties");
    EXPECT_STREQ(ls.GimmeCurrGroupName(), "Alcohols");
    EXPECT_STREQ(ls.GimmeRxnFileName(), "ah_acbas");
    EXPECT_STREQ(ls.GimmeAllGroupNames(), "Alcohols;Alkanes;Ethers;Haloalkanes;");
    EXPECT_TRUE(boxes.shown.empty());

    int frames = 0;
    for (const Node& p : ls.Reactions())
        frames += p.frames;
    EXPECT_EQ(frames, 230);

    int entries = 0;
    for (const auto& entry : ls.hashTable)
        entries += entry != nullptr;
    EXPECT_EQ(entries, 35);
    // Hash gives 34 for ah_sngas and 63 for et_clacd, yet they sit in slots 36 and 67. These
    // checks pin where an entry goes when it does not get the slot it hashes to.
    EXPECT_EQ(ls.hashTable[36]->fileName, "ah_sngas");
    EXPECT_EQ(ls.hashTable[67]->fileName, "et_clacd");
}

TEST_F(LListTest, EndNodeIsTheTailAndNoReaction) {
    EXPECT_EQ(ls.tail->next, nullptr);
    EXPECT_EQ(ls.tail->fileName, "end");
    // The end node takes the group in force when its row is read, here the last one, yet the group
    // queries below leave it out.
    EXPECT_EQ(ls.tail->groupName, "Haloalkanes");
    EXPECT_EQ(ls.tail->frames, 0);
    EXPECT_STREQ(ls.GimmeRxnsGroup("end"), "none");
    EXPECT_EQ(std::string(ls.GimmeAllRxnsInGroup("Haloalkanes")).find("end;"), std::string::npos);
}

TEST_F(LListTest, QuotedRowsLoadWhole) {
    EXPECT_STREQ(ls.GetDetails("ah_nabh4"),
                 "B moderates hydride activity (as opposed to LiAlH4).  No HOH workup necessary");
    EXPECT_STREQ(ls.GetDetails("an_frhal"),
                 "X radicals are more reactive than X ions.  Chain termination (2 radicals coming "
                 "together) stops the reaction.  Reactivity:  F > Cl > Br > I");
    EXPECT_NE(std::string(ls.GetDetails("et_hdrox")).find("don't"), std::string::npos);
}

TEST_F(LListTest, EveryReactionHasUsefulDetails) {
    for (const Node& p : ls.Reactions()) {
        SCOPED_TRACE(p.fileName.str());
        EXPECT_GT(p.details.size(), 40u);
        EXPECT_EQ(p.details.view().find(';'), std::string_view::npos);
        EXPECT_EQ(ls.FindTemplate(p.fileName)->details, p.details.view());
        // A screen reader says "250 C" as 250 carbon; "2 C" are two carbons.
        EXPECT_FALSE(std::regex_search(p.details.str(), std::regex(R"(\d\d C\b)")))
            << p.details.str();
    }
}

// The answer for an unknown stem depends on the query: the text "end", the text "none", 0, a null
// pointer or an empty string. A caller has to test for the one its method uses.
TEST_F(LListTest, LookupsFallBackForUnknownStems) {
    EXPECT_STREQ(ls.GimmeRxnName("nosuch"), "end");
    EXPECT_STREQ(ls.GetDetails("nosuch"), "end");
    EXPECT_STREQ(ls.GimmeRxnsGroup("nosuch"), "none");
    EXPECT_EQ(ls.GimmeFrames("nosuch.avi"), 0);
    EXPECT_EQ(ls.FindTemplate("nosuch"), nullptr);
    EXPECT_STREQ(ls.GetDetailsViaRxnName("Nothing", "Alcohols"), "");

    EXPECT_STREQ(ls.GimmeRxnName("ha_e2"), "Bimolecular elimination (E2)");
    EXPECT_STREQ(ls.GimmeRxnsGroup("et_willm"), "Ethers");
    EXPECT_EQ(ls.GimmeFrames("ah_halid.avi"), 15);
    EXPECT_EQ(ls.GimmeFrames("ah_halid"), 15);
}

TEST_F(LListTest, GroupQueries) {
    EXPECT_STREQ(ls.GimmeAllRxnsInGroup("Alkanes"), "Free radical halogenation;");
    EXPECT_STREQ(ls.GimmeAllRxnsInGroup("Nothing"), "");
    const std::string ethers = ls.GimmeAllRxnsInGroup("Ethers");
    EXPECT_EQ(ethers.substr(0, 45), "Acid-catalyzed oxacyclopropane ring opening;B");

    // A group name that is part of another's is still listed on its own.
    At(2)->groupName = "Alcohol";
    // Position 3 is in Alcohols again, but that group is already listed and does not come twice.
    EXPECT_STREQ(ls.GimmeAllGroupNames(), "Alcohols;Alcohol;Alkanes;Ethers;Haloalkanes;");
}

TEST_F(LListTest, SessionEditsShowInTheEditorsQueries) {
    Node* p = At(1);
    p->extRxnName = "Acidity";
    p->extGroupName = "Alkanes";
    p->extDetails = "session details";
    EXPECT_STREQ(ls.GimmeAllRxnsInGroupWExt("Alkanes"), "Acidity;Free radical halogenation;");
    EXPECT_EQ(std::string(ls.GimmeAllRxnsInGroupWExt("Alcohols")).find("Acid-base"),
              std::string::npos);
    EXPECT_STREQ(ls.GetDetailsViaRxnName("Acidity", "Alkanes"), "session details");
    // The loaded name and group still lead to the loaded details, although the same node now
    // carries session values.
    EXPECT_STREQ(ls.GetDetailsViaRxnName("Acid-base properties", "Alcohols"), p->details.c_str());
}

// The position counts chosen reactions up to and including the bookmark. With 2, 5 and 9 chosen, a
// bookmark on 9 gives 3, and one on 6, itself not chosen, gives 2.
TEST_F(LListTest, CountsAndPositionFollowTheChosenReactions) {
    EXPECT_EQ(ls.NumberOfReactions(), 0);
    EXPECT_EQ(ls.ReactionNumber(), 0);
    EXPECT_FALSE(ls.IsBookmarkValid());
    for (int position : {2, 5, 9})
        At(position)->chosen = 1;
    ls.bookmark = At(9);
    EXPECT_EQ(ls.NumberOfReactions(), 3);
    EXPECT_EQ(ls.ReactionNumber(), 3);
    EXPECT_TRUE(ls.IsBookmarkValid());
    ls.bookmark = At(6);
    EXPECT_EQ(ls.ReactionNumber(), 2);
}

// Tables written for one case each.

TEST(ReactionTableLoaderTest, SplitsFieldsAsATokenizer) {
    TestHome home;
    // Once its empty fields are dropped, the first row leaves a, s1, 3x and d1, and 3x reads as 3.
    const std::string_view rows[] = {
        "a;;s1;;3x;d1;",              // empty fields are passed over
        ":G\nignored",                // a group is cut at its line feed
        ";;b;s2; -12;d2 with: colon", // leading ";", no final ";"
        "c;s3;none;d3;extra;",        // a count without digits reads as 0
        "end;end;0;end;",
    };
    LList ls(*home.options, rows);
    std::vector<const Node*> nodes;
    for (const Node& p : ls.Reactions())
        nodes.push_back(&p);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0]->fileName, "s1");
    EXPECT_EQ(nodes[0]->frames, 3);
    EXPECT_EQ(nodes[0]->groupName, ""); // before any group row
    EXPECT_EQ(nodes[1]->rxnName, "b");
    EXPECT_EQ(nodes[1]->frames, -12);
    EXPECT_EQ(nodes[1]->details, "d2 with: colon");
    EXPECT_EQ(nodes[1]->groupName, "G");
    EXPECT_EQ(nodes[2]->frames, 0);
    EXPECT_EQ(ls.tail->groupName, "G");
    EXPECT_EQ(ls.GimmeNumberOfGroups(), 1);
}

TEST(ReactionTableLoaderTest, CutsLongFieldsToTheirWidth) {
    TestHome home;
    const std::string name(150, 'n');
    const std::string details = std::string(248, 'd') + "\xC3\xA9"; // é would straddle the end
    // The details are 250 bytes long. A cut after 249 would keep 0xC3 without its 0xA9, so the
    // whole character goes and 248 bytes remain.
    const std::string row = name + ";stemtoolong;1;" + details + ";";
    const std::string_view rows[] = {row, "end;end;0;end;"};
    LList ls(*home.options, rows);
    EXPECT_EQ(ls.head->rxnName.size(), 99u);
    EXPECT_EQ(ls.head->fileName, "stemtool");
    EXPECT_EQ(ls.head->details.view(), std::string(248, 'd'));
}

struct DamagedTable {
    const char* what;
    std::vector<std::string> rows;
};

void PrintTo(const DamagedTable& table, std::ostream* out) {
    *out << table.what;
}

class DamagedTableTest : public ::testing::TestWithParam<DamagedTable> {};

TEST_P(DamagedTableTest, EndsTheProgram) {
    TestHome home;
    std::vector<std::string_view> rows(GetParam().rows.begin(), GetParam().rows.end());
    // The constructor runs in a child process, so its exit does not end the test run. The text is
    // matched as a regular expression against the child's stderr.
    EXPECT_EXIT(LList(*home.options, rows), ::testing::ExitedWithCode(255),
                "Data stringtable has been corrupted.  Program cannot continue.");
}

// 76 reactions and the end row make 77 entries, one more than the index has slots.
std::vector<std::string> TooManyReactions() {
    std::vector<std::string> rows;
    for (int i = 0; i < 76; ++i)
        rows.push_back("r" + std::to_string(i) + ";s" + std::to_string(i) + ";1;d;");
    rows.push_back("end;end;0;end;");
    return rows;
}

// In the first case the empty fourth field is dropped, which leaves three fields where four are
// needed.
INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedTableTest,
    ::testing::Values(DamagedTable{"three fields", {"a;s;1;;", "end;end;0;end;"}},
                      DamagedTable{"empty row", {":G", "", "end;end;0;end;"}},
                      DamagedTable{"only delimiters", {";;;;", "end;end;0;end;"}},
                      DamagedTable{"no rows", {}},
                      DamagedTable{"more than the index holds", TooManyReactions()}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a case name, so blanks have
        // to go.
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST(ReactionTableLoaderTest, SeventyFiveReactionsAndTheEndRowFit) {
    TestHome home;
    auto rows = TooManyReactions();
    rows.erase(rows.begin());
    // The views are made after the erase, which shifts the strings and would leave earlier views
    // on the wrong text. The 75 reactions left and the end row fill the 76 slots exactly.
    std::vector<std::string_view> views(rows.begin(), rows.end());
    LList ls(*home.options, views);
    int count = 0;
    for (const Node& p : ls.Reactions())
        count += ls.FindTemplate(p.fileName) != nullptr;
    EXPECT_EQ(count, 75);
    EXPECT_NE(ls.FindTemplate("end"), nullptr);
}

} // namespace

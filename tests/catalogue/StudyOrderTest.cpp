#include "catalogue/LList.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Stems(const LList& ls) {
    std::vector<std::string> stems;
    for (const Node& p : ls.Reactions())
        stems.push_back(p.fileName.str());
    return stems;
}

TEST(StudyOrderTest, ChosenReactionsLeadTheListInTheOrderGiven) {
    const TestHome home;
    LList ls(*home.options);
    std::vector<std::string> rest = Stems(ls);
    ls.ChooseNode("ah_alkox");
    // The first reaction stays first, one moves from the end, and repeats and unknown
    // stems change nothing.
    const std::vector<std::string> order = {"ah_acbas", "ha_sn1", "zz_gone", "et_willm", "ha_sn1"};
    ls.ChooseInOrder(order);

    EXPECT_EQ(ls.ReturnStringOfSelectedFilenames(), "ah_acbas;ha_sn1;et_willm;");
    std::vector<std::string> expected = {"ah_acbas", "ha_sn1", "et_willm"};
    std::erase_if(rest, [&](const std::string& stem) {
        return std::find(expected.begin(), expected.end(), stem) != expected.end();
    });
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(Stems(ls), expected);

    // Linked both ways: the list reads the same backwards.
    std::vector<std::string> backwards;
    for (const Node* p = ls.tail->prev; p; p = p->prev)
        backwards.insert(backwards.begin(), p->fileName.str());
    EXPECT_EQ(backwards, expected);
    EXPECT_EQ(ls.head->prev, nullptr);
}

} // namespace

/*
 * Tests how the catalogue reads its edits file at the start, keeps a session's edits beside the
 * committed texts and writes them back on closing. A reaction node holds committed texts (rxnName,
 * groupName, details) and session texts (the ext fields); WriteChangesToKvr32Ext turns the second
 * into the first and saves them. Many tests go round the loop of Commit, write and Restart, and
 * compare the file's bytes and the nodes' texts on the way. Edited and WithSessionEdits tell which
 * reactions differ from the built-in table and which have session texts. Restart destroys the
 * catalogue, so node references must not be kept across it.
 */
#include "catalogue/LList.h"

#include "support/FileSizeLimit.h"
#include "support/MessageRecorder.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr std::string_view kEdits = "kalv_ext.tpl";
// The table's names of ah_acbas and ah_alkox. Both reactions are in the group Alcohols, so giving
// one the other's name makes a clash.
constexpr std::string_view kAcbasName = "Acid-base properties";
constexpr std::string_view kAlkoxName = "Alkoxides from alcohols";

// Gives a node that can be changed even from a const list; some tests use this to set committed
// texts directly. An unknown stem fails the test but still returns a valid node, the end node, so
// the caller can run on.
Node& Rxn(const LList& ls, std::string_view stem) {
    for (Node& p : ls.Reactions())
        if (p.fileName == stem)
            return p;
    ADD_FAILURE() << "no reaction " << stem;
    return *ls.tail;
}

// Stems of the reactions whose committed texts are not the table's.
std::vector<std::string> Edited(const LList& ls) {
    std::vector<std::string> stems;
    for (const Node& p : ls.Reactions()) {
        // Relies on every listed reaction having a template entry, as the result is dereferenced
        // unchecked. The stems come out in list order, which the expected vectors follow.
        const TemplateEntry& entry = *ls.FindTemplate(p.fileName);
        if (p.rxnName != entry.rxnName.view() || p.groupName != entry.groupName.view() ||
            p.details != entry.details.view())
            stems.push_back(p.fileName.str());
    }
    return stems;
}

std::vector<std::string> WithSessionEdits(const LList& ls) {
    std::vector<std::string> stems;
    for (const Node& p : ls.Reactions())
        if (!p.extRxnName.empty() || !p.extGroupName.empty() || !p.extDetails.empty())
            stems.push_back(p.fileName.str());
    return stems;
}

// A session edit as the modify dialog commits it: the reaction as listed, then the boxes.
void Commit(LList& ls, std::string_view stem, std::string_view newName, std::string_view newGroup,
            std::string_view newDetails = {}) {
    const Node& p = Rxn(ls, stem);
    // A non-empty session name marks an edited reaction. Its session texts are then the listed
    // ones, and WriteOutExts has to be given the listed name and group to find the reaction.
    const bool edited = !p.extRxnName.empty();
    const std::string name = (edited ? p.extRxnName : p.rxnName).str();
    const std::string group = (edited ? p.extGroupName : p.groupName).str();
    // Empty new details stand for "leave them as they are", so this helper cannot commit empty
    // details.
    const std::string details =
        newDetails.empty() ? (edited ? p.extDetails : p.details).str() : std::string(newDetails);
    // A failed ASSERT in a helper only leaves the helper; the calling test goes on.
    ASSERT_TRUE(ls.WriteOutExts(name, group, newName, newGroup, details)) << stem;
}

class EditsTest : public ::testing::Test {
protected:
    // The order of the members matters: the catalogue is built from the home's options, so the
    // home is made before it and destroyed after it.
    TestHome home;
    MessageRecorder boxes;
    std::unique_ptr<LList> ls = std::make_unique<LList>(*home.options);

    // Starts the catalogue again on the same home folder, as the next run of the program.
    LList& Restart() {
        // The old catalogue goes before the new one is built, so the two never exist together, and
        // the new one sees just what is on disk. Session edits that were not written are lost
        // here.
        ls.reset();
        ls = std::make_unique<LList>(*home.options);
        return *ls;
    }
    LList& StartWith(std::string_view file) {
        // A new file, not a truncated one: ext4 flushes truncated files on closing.
        QFile::remove(QString::fromStdString(home.folder.file(kEdits)));
        home.folder.write(kEdits, file);
        return Restart();
    }
    std::string File() const { return home.folder.read(kEdits); }
    // QDir sorts by name unless told otherwise, so two of these lists can be compared directly.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const QString& name : QDir(QString::fromStdString(home.folder.path()))
                                       .entryList(QDir::NoDotAndDotDot | QDir::AllEntries))
            names.push_back(name.toStdString());
        return names;
    }
};

TEST_F(EditsTest, AMissingFileLeavesTheTableAndIsNotCreated) {
    EXPECT_TRUE(Edited(*ls).empty());
    EXPECT_FALSE(home.folder.exists(kEdits));
    // With no file there is nothing to erase, and that counts as success.
    EXPECT_TRUE(ls->EraseFileNameEntries("ah_acbas"));
    EXPECT_TRUE(ls->WriteChangesToKvr32Ext());
    EXPECT_FALSE(home.folder.exists(kEdits));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EditsTest, ReadsTheFileLineByLine) {
    struct Case {
        const char* what;
        std::string file;
        // The texts of ah_acbas afterwards; none for the table's.
        std::optional<std::string> name, group, details;
        std::vector<std::string> edited;
    };
    const std::string longValue(400, 'v');
    // Some cases depend on the order of the lines. For the group that clashes, the new name is
    // accepted first, since Williamson synthesis is only taken in Ethers; the move to Ethers would
    // then make a duplicate, so that line alone is dropped. For the earlier lines, ah_alkox
    // becomes Z first, which frees its old name for ah_acbas. In the case with spaces, those in
    // the stem and key and those before the value are dropped, while those inside and after the
    // value stay.
    const Case cases[] = {
        {"empty file", "", {}, {}, {}, {}},
        {"three keys",
         "ah_acbas:RxnName=X\r\nah_acbas:GroupName=Ethers\r\nah_acbas:Details=Y\r\n",
         "X",
         "Ethers",
         "Y",
         {"ah_acbas"}},
        {"line feeds only, last line without one",
         "ah_acbas:RxnName=X\nah_acbas:Details=Y",
         "X",
         {},
         "Y",
         {"ah_acbas"}},
        {"spaces around stem and key, three after the equals sign",
         " ah_acbas : RxnName =   Acid  base  \r\n ah_ac bas :Group Name=   Ethers\r\n",
         "Acid  base  ",
         "Ethers",
         {},
         {"ah_acbas"}},
        {"a value holding colons and equals signs",
         "ah_acbas:Details=pKa: 15.5 = weak; a=b:c\r\n",
         {},
         {},
         "pKa: 15.5 = weak; a=b:c",
         {"ah_acbas"}},
        {"a later line wins",
         "ah_acbas:RxnName=A\r\nah_acbas:RxnName=B\r\n",
         "B",
         {},
         {},
         {"ah_acbas"}},
        {"a name taken in the group is ignored",
         "ah_acbas:RxnName=Alkoxides from alcohols\r\n",
         {},
         {},
         {},
         {}},
        {"a group that makes the name clash is ignored",
         "ah_acbas:RxnName=Williamson synthesis\r\nah_acbas:GroupName=Ethers\r\n",
         "Williamson synthesis",
         {},
         {},
         {"ah_acbas"}},
        {"the clash test sees earlier lines",
         "ah_alkox:RxnName=Z\r\nah_acbas:RxnName=Alkoxides from alcohols\r\n",
         "Alkoxides from alcohols",
         {},
         {},
         {"ah_acbas", "ah_alkox"}},
        {"lines that are no edit of a reaction",
         "end:RxnName=X\r\nnosuch:RxnName=X\r\nah_acbas:Colour=red\r\nah_acbas:rxnname=X\r\n"
         "ah_acbas RxnName X\r\nah_acbas:RxnName X\r\nah_acbas RxnName=X\r\n"
         "ah_acbas=RxnName:X\r\n:RxnName=X\r\nah_acbas_:RxnName=X\r\n\r\n",
         {},
         {},
         {},
         {}},
        {"values longer than their field are cut",
         "ah_acbas:RxnName=" + longValue + "\r\nah_acbas:GroupName=" + longValue +
             "\r\nah_acbas:Details=" + longValue + "\r\n",
         longValue.substr(0, 99),
         longValue.substr(0, 49),
         longValue.substr(0, 249),
         {"ah_acbas"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LList& ls = StartWith(c.file);
        const Node& p = Rxn(ls, "ah_acbas");
        const TemplateEntry& table = *ls.FindTemplate("ah_acbas");
        EXPECT_EQ(p.rxnName.str(), c.name.value_or(table.rxnName.str()));
        EXPECT_EQ(p.groupName.str(), c.group.value_or(table.groupName.str()));
        EXPECT_EQ(p.details.str(), c.details.value_or(table.details.str()));
        EXPECT_EQ(Edited(ls), c.edited);
        // The end node keeps its name even when the file holds a line for "end".
        EXPECT_EQ(ls.tail->rxnName, "end");
        // Texts read from the file are committed ones; they must not look like edits of this
        // session.
        EXPECT_TRUE(WithSessionEdits(ls).empty());
    }
}

TEST_F(EditsTest, ASessionIsWrittenAndAppliedAtTheNextStart) {
    Commit(*ls, "ah_acbas", "X", "Ethers", "Y");
    EXPECT_EQ(Rxn(*ls, "ah_acbas").rxnName, kAcbasName); // committed only on closing
    EXPECT_TRUE(ls->WriteChangesToKvr32Ext());
    EXPECT_EQ(File(), "ah_acbas:RxnName=X\r\nah_acbas:GroupName=Ethers\r\nah_acbas:Details=Y\r\n");
    // Writing moves the session texts into the committed ones and empties them, so a second
    // closing would find nothing to save.
    EXPECT_TRUE(WithSessionEdits(*ls).empty());
    EXPECT_EQ(Rxn(*ls, "ah_acbas").rxnName, "X");

    const Node& p = Rxn(Restart(), "ah_acbas");
    EXPECT_EQ(p.rxnName, "X");
    EXPECT_EQ(p.groupName, "Ethers");
    EXPECT_EQ(p.details, "Y");
    EXPECT_EQ(Edited(*ls), std::vector<std::string>{"ah_acbas"});
}

TEST_F(EditsTest, ClosingWithoutEditsWritesNothing) {
    const std::string file =
        "et_willm:RxnName=W\nnot an entry\nah_acbas:Details=D\nend:RxnName=E\n"
        "nosuch:Details=N\nah_acbas:Colour=red\nah_alkox:Details=  keeps: this= \n";
    StartWith(file);
    // Equal contents alone would not show that the file was left alone, so its inode is compared
    // too: a new file renamed into its place would have another one.
    struct stat before {};
    ASSERT_EQ(stat(home.folder.file(kEdits).c_str(), &before), 0);
    EXPECT_TRUE(ls->WriteChangesToKvr32Ext());
    // An edit taken back before closing is no edit either.
    Commit(Restart(), "ah_acbas", "X", "Alcohols");
    // Back to the committed name. The reaction is looked up by its session name X here, which
    // Commit passes as the old name.
    Commit(*ls, "ah_acbas", kAcbasName, "Alcohols");
    EXPECT_TRUE(ls->WriteChangesToKvr32Ext());
    struct stat after {};
    ASSERT_EQ(stat(home.folder.file(kEdits).c_str(), &after), 0);
    EXPECT_EQ(File(), file);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
}

TEST_F(EditsTest, RewriteKeepsSurvivingLinesThenAddsTheSessionInListOrder) {
    StartWith("ah_alkox:RxnName=Alkoxides\r\n"
              "garbage\r\n"
              "et_willm:Details=old details\r\n"
              "ah_acbas:GroupName=Ethers\r\n"
              "et_willm:RxnName=Williamson ether synthesis\r\n");
    // Committed in the opposite of list order; the unchanged name and group of et_willm
    // leave its old name line alone.
    Commit(*ls, "et_willm", "Williamson ether synthesis", "Ethers", "new details");
    Commit(*ls, "ah_acbas", "Acidity", "Ethers");
    EXPECT_TRUE(ls->WriteChangesToKvr32Ext());
    // A session line replaces only an old line of the same stem and key. The old Details line of
    // et_willm therefore goes, while the group line of ah_acbas stays because its group did not
    // change. The new lines follow at the end, ah_acbas first as in the list, although it was
    // committed last.
    EXPECT_EQ(File(), "ah_alkox:RxnName=Alkoxides\r\n"
                      "garbage\r\n"
                      "ah_acbas:GroupName=Ethers\r\n"
                      "et_willm:RxnName=Williamson ether synthesis\r\n"
                      "ah_acbas:RxnName=Acidity\r\n"
                      "et_willm:Details=new details\r\n");

    const LList& next = Restart();
    EXPECT_EQ(Rxn(next, "ah_acbas").rxnName, "Acidity");
    EXPECT_EQ(Rxn(next, "ah_acbas").groupName, "Ethers");
    EXPECT_EQ(Rxn(next, "et_willm").details, "new details");
    EXPECT_EQ(Rxn(next, "ah_alkox").rxnName, "Alkoxides");
}

TEST_F(EditsTest, CommitsStoreOnlyChanges) {
    const std::string details = Rxn(*ls, "ah_acbas").details.str();
    // The result tells whether something was stored. These three store nothing: the texts are
    // unchanged, no reaction has that name, and the name exists but not in that group.
    EXPECT_FALSE(ls->WriteOutExts(kAcbasName, "Alcohols", kAcbasName, "Alcohols", details));
    EXPECT_FALSE(ls->WriteOutExts("Nothing", "Alcohols", "X", "Alcohols", details));
    EXPECT_FALSE(ls->WriteOutExts(kAcbasName, "Ethers", "X", "Ethers", details));
    EXPECT_TRUE(WithSessionEdits(*ls).empty());

    EXPECT_TRUE(ls->WriteOutExts(kAcbasName, "Alcohols", "X", "Alcohols", details));
    // After the first edit the reaction is found by its session name, and new texts are compared
    // with the session texts.
    EXPECT_FALSE(ls->WriteOutExts("X", "Alcohols", "X", "Alcohols", details));
    EXPECT_TRUE(ls->WriteOutExts("X", "Alcohols", "X", "Alcohols", "other"));
    const Node& p = Rxn(*ls, "ah_acbas");
    EXPECT_EQ(p.extRxnName, "X");
    EXPECT_EQ(p.extDetails, "other");
    // The committed name stays until the session is written.
    EXPECT_EQ(p.rxnName, kAcbasName);

    // Details longer than the field are compared as they would be stored.
    const std::string tooLong(300, 'd');
    // 300 characters are cut to 249 when stored. The same 300 given again are cut before the
    // comparison, so the second call sees no change.
    EXPECT_TRUE(ls->WriteOutExts("X", "Alcohols", "X", "Alcohols", tooLong));
    EXPECT_FALSE(ls->WriteOutExts("X", "Alcohols", "X", "Alcohols", tooLong));
    EXPECT_EQ(p.extDetails.size(), 249u);
}

TEST_F(EditsTest, GoingBackToTheTableInALaterSessionLeavesALine) {
    Commit(*ls, "ah_acbas", "X", "Alcohols");
    ASSERT_TRUE(ls->WriteChangesToKvr32Ext());
    EXPECT_EQ(File(), "ah_acbas:RxnName=X\r\n");

    // A change is measured against the committed text, here X from the file, and not against the
    // table. Going back to the table's name is therefore an edit and needs its own line; at the
    // next start that line gives the table's own text, so the reaction no longer counts as edited.
    Commit(Restart(), "ah_acbas", kAcbasName, "Alcohols");
    ASSERT_TRUE(ls->WriteChangesToKvr32Ext());
    EXPECT_EQ(File(), "ah_acbas:RxnName=Acid-base properties\r\n");
    EXPECT_TRUE(Edited(Restart()).empty());
}

TEST_F(EditsTest, LongestDetailsSurviveRestartsAndRewrites) {
    std::string details;
    // Eighteen pieces of 14 characters make 252, cut back to the 249 the field holds. Colons,
    // equals signs and double spaces inside the value must all come through.
    while (details.size() < 249)
        details += "pKa: 15 = a;  ";
    details.resize(249);
    Commit(*ls, "et_willm", "Williamson synthesis", "Ethers", details);
    ASSERT_TRUE(ls->WriteChangesToKvr32Ext());
    const std::string written = File();
    // Name and group were committed unchanged, so they get no lines.
    EXPECT_EQ(written, "et_willm:Details=" + details + "\r\n");

    EXPECT_EQ(Rxn(Restart(), "et_willm").details.str(), details);
    ASSERT_TRUE(ls->WriteChangesToKvr32Ext());
    EXPECT_EQ(File(), written);
    EXPECT_EQ(Rxn(Restart(), "et_willm").details.str(), details);
}

TEST_F(EditsTest, RawBytesAndHugeLinesAreHarmless) {
    std::string raw;
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
    // never end. The 128 bytes are also more than the 99 a name keeps.
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        raw += static_cast<char>(byte);
    const std::string hugeDetails = "ah_acbas:Details=" + std::string(100000, 'd');
    // The length of 22 is given because the line holds a zero byte; without it the string would
    // end after the A. The reader ends the name at that byte too, as the check for "A" below
    // shows.
    const std::string file = raw + "\r\n" + raw + ":RxnName=" + raw + "\r\n" +
                             std::string(1000000, 'x') + "\r\n" + hugeDetails + "\r\n" +
                             std::string("ah_alkox:RxnName=A\0B\r\n", 22) +
                             "ah_ocaak:RxnName=" + raw + "\r\n";
    StartWith(file);
    EXPECT_EQ(Rxn(*ls, "ah_acbas").details.str(), std::string(249, 'd'));
    EXPECT_EQ(Rxn(*ls, "ah_alkox").rxnName, "A");
    EXPECT_EQ(Rxn(*ls, "ah_ocaak").rxnName.str(), raw.substr(0, 99));

    // Every line is kept whole through a rewrite, whatever its length and bytes.
    Commit(*ls, "et_willm", "W", "Ethers");
    ASSERT_TRUE(ls->WriteChangesToKvr32Ext());
    // Compared inside EXPECT_TRUE so that a failure does not print more than a million characters.
    EXPECT_TRUE(File() == file + "et_willm:RxnName=W\r\n");
}

// A teacher's file may hold notes, lines of another version or edits of reactions this
// catalogue lacks: a rewrite replaces only the edits it makes and keeps every other line
// but blank ones.
TEST_F(EditsTest, LinesNotUnderstoodLiveThroughEveryRewrite) {
    // None of these is an edit the reader applies: two plain notes, a line of one space, one with
    // its equals sign before the colon, an unknown stem and an unknown key. The line with the
    // space is not blank in the sense of the rewrite and has to stay.
    const std::string notUnderstood = "# edits for week 3\r\n"
                                      "not an entry\r\n"
                                      " \r\n"
                                      "ah_acbas=Details:before the colon\r\n"
                                      "zz_new:RxnName=A reaction of a later catalogue\r\n"
                                      "ah_acbas:Colour=red\r\n";
    StartWith("ah_acbas:RxnName=Old\r\n\r\n" + notUnderstood + "\n" + "et_willm:Details=Kept\r\n");
    Commit(*ls, "ah_acbas", "New", "Alcohols");
    ASSERT_TRUE(ls->WriteChangesToKvr32Ext());
    // Three lines are gone: the old name of ah_acbas, replaced by the new line at the end, and the
    // two empty ones.
    EXPECT_EQ(File(), notUnderstood + "et_willm:Details=Kept\r\nah_acbas:RxnName=New\r\n");

    // Erasing changes the file at once, with no session to write. Erasing ah_acbas later takes
    // only its name line; the two others that begin with its stem are no edits and remain.
    ASSERT_TRUE(ls->EraseFileNameEntries("et_willm"));
    EXPECT_EQ(File(), notUnderstood + "ah_acbas:RxnName=New\r\n");
    ASSERT_TRUE(ls->EraseFileNameEntries("ah_acbas"));
    EXPECT_EQ(File(), notUnderstood);
}

// Random files built from pieces of real lines and from random bytes: reading never crashes.
// For every 100th (rewrites wait for the disk), a rewrite keeps what the file means and a
// second rewrite changes nothing.
TEST_F(EditsTest, ArbitraryFilesReadAndRewriteSafely) {
    const std::string pieces[] = {"ah_acbas",
                                  "et_willm",
                                  "end",
                                  ":",
                                  "=",
                                  " ",
                                  "\r",
                                  "\n",
                                  "\r\n",
                                  "RxnName",
                                  "GroupName",
                                  "Details",
                                  "Ethers",
                                  "Acid-base properties",
                                  "Alkoxides from alcohols"};
    // Flattens the catalogue to one string a reaction, so that what two files mean can be compared
    // even where their bytes differ.
    const auto texts = [](const LList& ls) {
        std::vector<std::string> all;
        for (const Node& p : ls.Reactions())
            all.push_back(p.rxnName.str() + '|' + p.groupName.str() + '|' + p.details.str());
        return all;
    };
    // The raw numbers of mt19937 are fixed by the standard and are used without a distribution, so
    // every platform builds the same files.
    std::mt19937 random(20240601);
    for (int round = 0; round < 2000; ++round) {
        std::string file;
        const int parts = static_cast<int>(random() % 40);
        for (int i = 0; i < parts; ++i) {
            // About one part in four is a random byte; the others are whole pieces, which makes
            // lines that come close to real edits likely.
            if (random() % 4 == 0)
                file += static_cast<char>(random() % 256);
            else
                file += pieces[random() % std::size(pieces)];
        }
        // On failure this prints the file with its control characters escaped, enough to rebuild
        // the case.
        SCOPED_TRACE(::testing::PrintToString(file));
        ASSERT_EQ(StartWith(file).tail->rxnName, "end");
        // Every round tests the reading, but only 20 of the 2000 go on to the checks that write.
        if (round % 100 != 0)
            continue;
        const std::vector<std::string> before = texts(*ls);
        ASSERT_TRUE(ls->WriteChangesToKvr32Ext());
        const std::string rewritten = File();
        ASSERT_EQ(texts(Restart()), before);
        ASSERT_TRUE(ls->WriteChangesToKvr32Ext());
        ASSERT_EQ(File(), rewritten);
        ASSERT_TRUE(ls->EraseFileNameEntries("ah_acbas"));
    }
}

TEST_F(EditsTest, AFailedRewriteLeavesTheOldFile) {
    // 20 lines of 119 bytes and one of 20 make 2400 bytes. Leaving out the ah_acbas line still
    // leaves far more than the limit of 100, so the rewrite and the erase must both fail.
    std::string old;
    for (int i = 0; i < 20; ++i)
        old += "ah_alkox:Details=" + std::string(100, static_cast<char>('a' + i)) + "\r\n";
    old += "ah_acbas:RxnName=X\r\n";
    StartWith(old);
    const std::vector<std::string> entriesBefore = FolderEntries();

    Commit(*ls, "ah_acbas", "Acidity", "Alcohols");
    // The results are kept and checked after the limit is lifted, since a failing check would
    // print. They start as true so that only a real failure turns them false.
    bool rewritten = true;
    bool erased = true;
    {
        // Nothing may be printed while the limit holds: the output may be a file.
        const FileSizeLimit limit(100);
        rewritten = ls->WriteChangesToKvr32Ext();
        erased = ls->EraseFileNameEntries("ah_acbas");
    }
    EXPECT_FALSE(rewritten);
    EXPECT_FALSE(erased);
    EXPECT_EQ(File(), old);
    EXPECT_EQ(FolderEntries(), entriesBefore); // no temporary file left behind
    // The edits still hold for this run.
    EXPECT_EQ(Rxn(*ls, "ah_acbas").rxnName, "Acidity");
    // A failed write ends the session all the same: the texts have become committed ones in
    // memory.
    EXPECT_TRUE(WithSessionEdits(*ls).empty());
    // The failure is told by the return value alone; showing a message is left to the caller.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EditsTest, AFolderInTheFilesPlaceIsLeftAlone) {
    home.folder.makeFolder(kEdits);
    // A file inside the folder proves that the folder was neither emptied nor replaced.
    home.folder.write(std::string(kEdits) + "/inside", "kept");
    Restart();
    Commit(*ls, "ah_acbas", "Acidity", "Alcohols");
    // Writing fails because the name is taken by a folder, while erasing succeeds because there
    // are no lines to remove.
    EXPECT_FALSE(ls->WriteChangesToKvr32Ext());
    EXPECT_TRUE(ls->EraseFileNameEntries("ah_acbas"));
    EXPECT_EQ(home.folder.read(std::string(kEdits) + "/inside"), "kept");
    EXPECT_EQ(Rxn(*ls, "ah_acbas").rxnName, "Acidity");
}

TEST_F(EditsTest, EraseFileNameEntriesRemovesOneReactionsLines) {
    StartWith("ah_acbas:RxnName=X\r\n"
              " ah_ac bas :Details=Y\n"
              "ah_alkox:RxnName=Z\r\n"
              "nosuch:RxnName=Q\r\n"
              "ah_acbas:Colour=red\r\n"
              "not an entry\r\n"
              "ah_alkox:Colour=blue\r\n");
    // The second line counts as one of ah_acbas because spaces in the stem are ignored. The Colour
    // line stays, as its key is not one of an edit.
    EXPECT_TRUE(ls->EraseFileNameEntries("ah_acbas"));
    EXPECT_EQ(File(), "ah_alkox:RxnName=Z\r\nnosuch:RxnName=Q\r\nah_acbas:Colour=red\r\n"
                      "not an entry\r\nah_alkox:Colour=blue\r\n");
    EXPECT_EQ(Rxn(*ls, "ah_acbas").rxnName, "X"); // the catalogue itself is not touched
}

TEST_F(EditsTest, FindsReactionsByListedNameAndTellsClashes) {
    Commit(*ls, "ah_acbas", "X", "Alcohols");
    struct Case {
        std::string_view name, group;
        const char* stem;
    };
    // Name and group must both match, so X is not found in Ethers, and empty texts match no
    // reaction.
    const Case lookups[] = {
        {"X", "Alcohols", "ah_acbas"},
        {kAcbasName, "Alcohols", "ah_acbas"}, // its committed name still finds it
        {"Williamson synthesis", "Ethers", "et_willm"},
        {"X", "Ethers", nullptr},
        {"", "", nullptr},
    };
    for (const Case& c : lookups) {
        SCOPED_TRACE(std::string(c.name) + " / " + std::string(c.group));
        const char* stem = ls->ExtGetFilename(c.name, c.group);
        // Null is turned into a word first, because a std::string must not be built from a null
        // pointer.
        EXPECT_EQ(stem ? std::string(stem) : "null", c.stem ? c.stem : "null");
    }

    struct Clash {
        std::string_view stem, name, group;
        bool dup;
    };
    // Clashes are judged by the texts now listed, unlike the lookup above. The committed name of
    // ah_acbas still finds it there, yet it is free for ah_alkox here, because the session name X
    // has taken its place.
    const Clash clashes[] = {
        {"ah_alkox", "X", "Alcohols", true},         // session names count
        {"ah_alkox", kAcbasName, "Alcohols", false}, // hidden behind the session name
        {"ah_acbas", "X", "Alcohols", false},        // its own name
        {"ah_alkox", "Williamson synthesis", "Ethers", true},
        {"ah_alkox", "Williamson synthesis", "Alcohols", false},
        {"ah_alkox", "end", "Haloalkanes", false}, // the end node is no reaction
    };
    for (const Clash& c : clashes) {
        SCOPED_TRACE(std::string(c.stem) + ": " + std::string(c.name));
        EXPECT_EQ(ls->SameNameAndGroupDup(c.stem, c.name, c.group), c.dup);
    }
}

TEST_F(EditsTest, WipeCurrentExtDiscardsOneSessionEdit) {
    struct Case {
        const char* what;
        std::string_view name, group;
        const char* result;
        // The texts that stand in the way, filled in only when the edit clashes.
        const char* outName;
        const char* outGroup;
        std::vector<std::string> stillEdited;
    };
    // In each case ah_acbas is now X and ah_alkox has taken its old name. Wiping X would give
    // ah_acbas back a name that ah_alkox now lists, so it is refused and both edits stay. Looking
    // for the old name of ah_acbas finds ah_alkox, since a session name goes before a committed
    // one. A reaction without an edit counts as wiped too.
    const Case cases[] = {
        {"its committed texts are now another's",
         "X",
         "Alcohols",
         "clashes",
         "Acid-base properties",
         "Alcohols",
         {"ah_acbas", "ah_alkox"}},
        {"by session name", kAcbasName, "Alcohols", "ah_alkox", "", "", {"ah_acbas"}},
        {"by committed name", kAlkoxName, "Alcohols", "ah_alkox", "", "", {"ah_acbas"}},
        {"unedited reaction",
         "Williamson synthesis",
         "Ethers",
         "et_willm",
         "",
         "",
         {"ah_acbas", "ah_alkox"}},
        {"unknown", "Nothing", "Ethers", "not found", "", "", {"ah_acbas", "ah_alkox"}},
        {"empty", "", "", "not found", "", "", {"ah_acbas", "ah_alkox"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing was written to the file, so the restart drops the edits of the case before and
        // each case begins from the table.
        LList& ls = Restart();
        // ah_acbas has to give up its name before ah_alkox takes it, so that the two never list
        // the same name.
        Commit(ls, "ah_acbas", "X", "Alcohols");
        Commit(ls, "ah_alkox", kAcbasName, "Alcohols");
        std::string outName, outGroup;
        const LList::WipeResult result = ls.WipeCurrentExt(c.name, c.group, outName, outGroup);
        EXPECT_EQ(result.outcome == LList::WipeResult::Wiped     ? std::string(result.stem)
                  : result.outcome == LList::WipeResult::Clashes ? "clashes"
                                                                 : "not found",
                  c.result);
        // The stem is set exactly when an edit was wiped.
        EXPECT_EQ(result.stem == nullptr, result.outcome != LList::WipeResult::Wiped);
        EXPECT_EQ(outName, c.outName);
        EXPECT_EQ(outGroup, c.outGroup);
        EXPECT_EQ(WithSessionEdits(ls), c.stillEdited);
        // A wipe works on session texts only; the committed ones are still the table's.
        EXPECT_TRUE(Edited(ls).empty());
    }
}

TEST_F(EditsTest, ReLoadSingleRestoresOneReactionFromTheTable) {
    struct Case {
        const char* what;
        std::function<void(LList&)> setup;
        std::string_view name, group;
        const char* result;
        const char* outName;
        const char* outGroup;
    };
    // Sets the committed texts directly, as if an earlier session had saved them, without needing
    // a file.
    const auto committedEdit = [](LList& ls) {
        Rxn(ls, "ah_ocaak").rxnName = "Q";
        Rxn(ls, "ah_ocaak").groupName = "Ethers";
        Rxn(ls, "ah_ocaak").details = "D";
    };
    const Case cases[] = {
        {"committed edit", committedEdit, "Q", "Ethers", "ah_ocaak", "", ""},
        {"session edit",
         [&](LList& ls) {
             committedEdit(ls);
             Commit(ls, "ah_ocaak", "S", "Alkanes", "d");
         },
         "S", "Alkanes", "ah_ocaak", "", ""},
        {"its table texts are now another's",
         [](LList& ls) {
             // Restoring ah_acbas would give two reactions the same name in Alcohols, so the
             // reload is refused and hands back the table's texts that are taken. The next case
             // has the same clash through session texts.
             Rxn(ls, "ah_acbas").rxnName = "X";
             Rxn(ls, "ah_alkox").rxnName = kAcbasName;
         },
         "X", "Alcohols", nullptr, "Acid-base properties", "Alcohols"},
        {"its table texts are another's session texts",
         [](LList& ls) {
             Commit(ls, "ah_acbas", "X", "Alcohols");
             Commit(ls, "ah_alkox", kAcbasName, "Alcohols");
         },
         "X", "Alcohols", nullptr, "Acid-base properties", "Alcohols"},
        {"unknown", committedEdit, "Nothing", "Ethers", nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LList& ls = Restart();
        c.setup(ls);
        const std::vector<std::string> editedBefore = Edited(ls);
        const std::vector<std::string> sessionBefore = WithSessionEdits(ls);
        std::string outName, outGroup;
        const char* result = ls.ReLoadSingle(c.name, c.group, outName, outGroup);
        EXPECT_EQ(result ? std::string(result) : "null", c.result ? c.result : "null");
        EXPECT_EQ(outName, c.outName);
        EXPECT_EQ(outGroup, c.outGroup);
        // A refusal must change nothing at all. A success leaves no edits of either kind, because
        // the restored reaction was the only one edited.
        if (c.result == nullptr) {
            EXPECT_EQ(Edited(ls), editedBefore);
            EXPECT_EQ(WithSessionEdits(ls), sessionBefore);
        } else {
            EXPECT_TRUE(Edited(ls).empty());
            EXPECT_TRUE(WithSessionEdits(ls).empty());
        }
    }
}

TEST_F(EditsTest, ReLoadRestoresEverythingButTouchesNothingElse) {
    const std::string file = "ah_acbas:RxnName=X\r\net_willm:GroupName=Alkanes\r\n";
    StartWith(file);
    // Adds a session edit to the two committed ones from the file, so that the reload has both
    // kinds to undo.
    Commit(*ls, "ha_e2", "E2", "Haloalkanes", "d");
    Node& chosen = Rxn(*ls, "ah_alkox");
    chosen.chosen = 1;
    ls->bookmark = &chosen;
    // The nodes' addresses are kept, not their stems: the bookmark points straight at a node, so
    // the reload has to reset the texts in place rather than build new nodes.
    std::vector<const Node*> order;
    for (const Node& p : ls->Reactions())
        order.push_back(&p);

    ls->ReLoad();
    EXPECT_TRUE(Edited(*ls).empty());
    EXPECT_TRUE(WithSessionEdits(*ls).empty());
    EXPECT_EQ(ls->tail->rxnName, "end");
    EXPECT_EQ(ls->bookmark, &chosen);
    EXPECT_EQ(chosen.chosen, 1);
    EXPECT_EQ(chosen.frames, 1);
    std::vector<const Node*> after;
    for (const Node& p : ls->Reactions())
        after.push_back(&p);
    EXPECT_EQ(after, order);
    // The reload works in memory only; the lines in the file would be applied again at the next
    // start.
    EXPECT_EQ(File(), file);
}

TEST_F(EditsTest, ResetButtonTests) {
    // What the dialog's boxes hold: the texts as listed, or a name of the user's own that is not
    // committed yet.
    enum class Boxes { Listed, Typed };
    struct Case {
        const char* what;
        std::function<void(LList&)> setup;
        std::string_view stem;
        Boxes boxes;
        // Whether each reset button should be enabled: this reaction's session edit, all session
        // edits, this reaction back to the table, all back to the table.
        bool session, sessionAll, templ, templAll;
    };
    const auto nothing = [](LList&) {};
    // The cases add up to a few rules. Changed boxes or a session edit of this reaction enable all
    // four buttons; a session edit of another enables only the two for all reactions. A committed
    // edit counts for the table buttons alone. With no edits about, a stem that is no reaction
    // enables nothing, even when the boxes have changed.
    const Case cases[] = {
        {"as loaded", nothing, "ah_acbas", Boxes::Listed, false, false, false, false},
        {"boxes changed", nothing, "ah_acbas", Boxes::Typed, true, true, true, true},
        {"no stem", nothing, "", Boxes::Typed, false, false, false, false},
        {"the end node's stem", nothing, "end", Boxes::Typed, false, false, false, false},
        {"session edit of this reaction",
         [](LList& ls) { Commit(ls, "ah_acbas", "X", "Alcohols"); }, "ah_acbas", Boxes::Listed,
         true, true, true, true},
        {"session edit of another", [](LList& ls) { Commit(ls, "et_willm", "W", "Ethers"); },
         "ah_acbas", Boxes::Listed, false, true, false, true},
        {"committed edit of this reaction", [](LList& ls) { Rxn(ls, "ah_acbas").rxnName = "X"; },
         "ah_acbas", Boxes::Listed, false, false, true, true},
        {"committed edit of another", [](LList& ls) { Rxn(ls, "et_willm").details = "D"; },
         "ah_acbas", Boxes::Listed, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LList& ls = Restart();
        c.setup(ls);
        const Node& p = Rxn(ls, "ah_acbas");
        const bool edited = !p.extRxnName.empty();
        const std::string group = (edited ? p.extGroupName : p.groupName).str();
        const std::string name =
            c.boxes == Boxes::Typed ? "Typed" : (edited ? p.extRxnName : p.rxnName).str();
        const std::string details = (edited ? p.extDetails : p.details).str();
        // These four take the group before the name, the other way round from WriteOutExts and
        // ReLoadSingle. Both are strings, so the compiler would not notice a swap.
        EXPECT_EQ(ls.ExtSessionModifications(c.stem, group, name, details), c.session);
        EXPECT_EQ(ls.ShouldSessionResetAllBeEnabled(c.stem, group, name, details), c.sessionAll);
        EXPECT_EQ(ls.ShouldTemplateResetBeEnabled(c.stem, group, name, details), c.templ);
        EXPECT_EQ(ls.ShouldTemplateResetAllBeEnabled(c.stem, group, name, details), c.templAll);
    }
}

} // namespace

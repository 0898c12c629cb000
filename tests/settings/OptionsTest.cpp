/*
 * Pins down how the settings file kalvenor.ini is read, completed on a first start and saved, and
 * which message boxes appear on the way. Constructing an Options on a folder reads the file there,
 * while Save writes to the folder named by kvr_path, which need not be the one that was read. The
 * cases put a file into a temporary folder, build an Options and compare its members, the boxes
 * caught by a MessageRecorder and the bytes left on disk. The recorder outlives the rounds of a
 * case table, so boxes of an earlier round count against the next unless they are cleared.
 */
#include "settings/Options.h"

#include "support/MessageRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The parts of a shown box that the cases compare. With the defaulted comparison whole vectors can
// be checked at once, so a missing, extra or misplaced box fails as surely as a wrong text.
struct Box {
    std::string text;
    std::string caption;
    MsgIcon icon;
    bool operator==(const Box&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Box.
// PrintToString escapes unprintable bytes, which keeps a failure on the high-byte texts readable.
void PrintTo(const Box& box, std::ostream* out) {
    *out << '{' << ::testing::PrintToString(box.text) << ", "
         << ::testing::PrintToString(box.caption) << ", icon " << static_cast<int>(box.icon) << '}';
}

// Copies the boxes in the order they were shown, so the result stays valid after the recorder is
// cleared.
std::vector<Box> Boxes(const MessageRecorder& recorder) {
    std::vector<Box> boxes;
    for (const MessageBoxRequest& shown : recorder.shown)
        boxes.push_back({shown.text, shown.caption, shown.icon});
    return boxes;
}

// The box for a line without "=". Its text is the line after its spaces are removed: "detspeed 3"
// is reported as "detspeed3".
Box NeedsValue(std::string line) {
    return {std::move(line), "Setting needs a value in file kalvenor.ini", MsgIcon::Warning};
}
// The box for a key the reader does not know. It names the key alone, so "foo = 1" is reported as
// "foo".
Box Unknown(std::string key) {
    return {std::move(key), "Unknown setting", MsgIcon::None};
}
Box IniError(std::string text) {
    return {std::move(text), "kalvenor.ini", MsgIcon::Error};
}

// A failed search on a first run shows this box and then kNoAvi, since no folder has been set by
// then.
const Box kFirstRunFailed = IniError("Error setting file directories.");
const Box kNoAvi = IniError("Couldn't find a specified location for avi files.");
const Box kNoDib = IniError("Couldn't find a specified location for dib files.");
const Box kNoHome = IniError("Couldn't find a home path for Kalvenor.");

// Folder lines that keep the first run and the missing-folder report out of a case.
const std::string kFolders = "avi_path=/a\ndib_path=/d\nkvr_path=/k\n";

// Makes one plain function per member, so that a case table can hold int, bool and char members
// behind the same pointer type. A char arrives as its code, which is why the dScroll rows can
// expect 'V'.
template <auto member> int Get(const Options& options) {
    return static_cast<int>(options.*member);
}

std::string HighBytes() {
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
    // not end.
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

class OptionsTest : public ::testing::Test {
protected:
    // Reads `ini` as the settings file of the home folder; only its own boxes are kept.
    Options Read(std::string_view ini) {
        // The rounds of a case table share this recorder, so boxes of the round before would
        // otherwise be counted again.
        recorder.shown.clear();
        home.write("kalvenor.ini", ini);
        return Options(home.path());
    }

    TempFolder home;
    MessageRecorder recorder;
};

// A space goes wherever it stands, while tabs and carriage returns stay: "\ta\t b\r" loses one
// byte. The reader cases below rely on this, as a tab before "=" makes a key unknown.
TEST(RemoveWhiteSpaceTest, RemovesOnlySpaces) {
    const struct {
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"avi_path = /My Files/avi", "avi_path=/MyFiles/avi"},
        {"  a  b  ", "ab"},
        {"\ta\t b\r", "\ta\tb\r"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The function edits its argument in place, so each round works on a copy of the literal.
        std::string text(c.text);
        RemoveWhiteSpace(text);
        EXPECT_EQ(text, c.expected);
    }
}

// The three folder lines are given and nothing else, so what is compared here comes from the
// defaults. The rows below that expect a refused value to fall back rely on these same numbers.
TEST_F(OptionsTest, KeysNotGivenKeepTheirDefaults) {
    const Options options = Read(kFolders);
    EXPECT_EQ(options.dScroll, 'H');
    for (int component : {options.rxngrpR, options.rxngrpG, options.rxngrpB, options.detR,
                          options.detG, options.detB})
        EXPECT_EQ(component, 0);
    EXPECT_EQ(options.detspeed, 1);
    EXPECT_EQ(options.interleave, 0);
    EXPECT_TRUE(options.showGroupAndName);
    EXPECT_TRUE(options.showReaction);
    EXPECT_TRUE(options.showMechanism);
    EXPECT_TRUE(options.showDetails);
    EXPECT_EQ(options.showRxnInColor, 1);
    EXPECT_EQ(Boxes(recorder), std::vector<Box>{});
}

// A number out of range falls back to the default: detspeed 9 gives 1 and interleave 6 gives 0. A
// colour stands or falls as a triple: rxngrpG = 300 sets rxngrpR and rxngrpB to 0 as well, while
// detR of the other triple keeps its 10. The four show switches are on just for the value 1, so 2
// and an empty value turn them off, whereas showRxnInColor takes 2 as 1. dScroll goes by its first
// letter in either case. Of repeated keys the last one counts.
TEST_F(OptionsTest, EachKeyIsTakenByItsRule) {
    const struct {
        std::string_view lines;
        int (*get)(const Options&);
        int expected;
    } cases[] = {
        {"detspeed = 3", Get<&Options::detspeed>, 3},
        {"detspeed = 9", Get<&Options::detspeed>, 1},
        {"detspeed = 0", Get<&Options::detspeed>, 1},
        {"detspeed = -2", Get<&Options::detspeed>, 1},
        {"detspeed = +4", Get<&Options::detspeed>, 4},
        {"detspeed = 2.9", Get<&Options::detspeed>, 2},
        {"detspeed = x4", Get<&Options::detspeed>, 1},
        // Wrapped to 32 bits this would read as 3.
        {"detspeed = 4294967299", Get<&Options::detspeed>, 1},
        {"detspeed = 2\ndetspeed = 4", Get<&Options::detspeed>, 4},
        {"interleave = 5", Get<&Options::interleave>, 5},
        {"interleave = 6", Get<&Options::interleave>, 0},
        {"interleave = -1", Get<&Options::interleave>, 0},
        {"rxngrpR = 255\nrxngrpG = 0\nrxngrpB = 128", Get<&Options::rxngrpR>, 255},
        {"rxngrpR = 255\nrxngrpG = 0\nrxngrpB = 128", Get<&Options::rxngrpB>, 128},
        // Only folders keep the spaces inside a value.
        {"rxngrpR = 2 5 5", Get<&Options::rxngrpR>, 255},
        {"rxngrpR = 255\nrxngrpG = 300\nrxngrpB = 7\ndetR = 10", Get<&Options::rxngrpR>, 0},
        {"rxngrpR = 255\nrxngrpG = 300\nrxngrpB = 7\ndetR = 10", Get<&Options::rxngrpB>, 0},
        {"rxngrpR = 255\nrxngrpG = 300\nrxngrpB = 7\ndetR = 10", Get<&Options::detR>, 10},
        {"detR = 1\ndetG = 2\ndetB = 3", Get<&Options::detB>, 3},
        {"detR = 1\ndetG = -1\ndetB = 3", Get<&Options::detR>, 0},
        {"showGroupAndName = 0", Get<&Options::showGroupAndName>, 0},
        {"showReaction = 0", Get<&Options::showReaction>, 0},
        {"showMechanism = 0", Get<&Options::showMechanism>, 0},
        {"showDetails = 0", Get<&Options::showDetails>, 0},
        {"showDetails = 2", Get<&Options::showDetails>, 0},
        {"showDetails =", Get<&Options::showDetails>, 0},
        {"showDetails = 01", Get<&Options::showDetails>, 1},
        {"showDetails = 0\nshowDetails = 1", Get<&Options::showDetails>, 1},
        {"showRxnInColor = 2", Get<&Options::showRxnInColor>, 1},
        {"showRxnInColor = 0", Get<&Options::showRxnInColor>, 0},
        {"showRxnInColor = -3", Get<&Options::showRxnInColor>, 0},
        {"dScroll = vertical", Get<&Options::dScroll>, 'V'},
        {"dScroll = V", Get<&Options::dScroll>, 'V'},
        {"dScroll = x", Get<&Options::dScroll>, 'H'},
        {"dScroll =", Get<&Options::dScroll>, 'H'},
        {"dScroll = v\ndScroll = h", Get<&Options::dScroll>, 'H'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // kFolders ends in a line end, so the lines of the case start a line of their own; the
        // last of them ends with the file.
        const Options options = Read(kFolders + std::string(c.lines));
        EXPECT_EQ(c.get(options), c.expected);
        // A value that is refused falls back silently; boxes are kept for lines that are no
        // setting at all.
        EXPECT_EQ(Boxes(recorder), std::vector<Box>{});
    }
}

// The line is split at its first "=", so "/x=y" survives as a value. The spaced row turns the key
// " avi _path" into "avi_path" and its value into "/My  Course/ avi", with the inner spaces
// untouched. Tabs are not trimmed, and a carriage return before the line feed is not part of the
// value.
TEST_F(OptionsTest, FoldersAreTakenAsWrittenWithTheSpacesInside) {
    const struct {
        std::string_view ini;
        std::string_view avi, dib, kvr;
    } cases[] = {
        // CR LF, LF, and a last line without a line end.
        {"avi_path=/a\r\ndib_path=/d\nkvr_path=/k", "/a", "/d", "/k"},
        {"avi_path = /My Files/avi\ndib_path = /x=y\nkvr_path =", "/My Files/avi", "/x=y", ""},
        // Spaces go from the key, around the "=" and at the ends of the value.
        {" avi _path  =  /My  Course/ avi  \ndib_path=/d \nkvr_path= /k", "/My  Course/ avi", "/d",
         "/k"},
        {"avi_path=/1\navi_path=/2\ndib_path=\t/d\t\nkvr_path=/k\n", "/2", "\t/d\t", "/k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        const Options options = Read(c.ini);
        EXPECT_EQ(options.avi_path.view(), c.avi);
        EXPECT_EQ(options.dib_path.view(), c.dib);
        EXPECT_EQ(options.kvr_path.view(), c.kvr);
        // "kvr_path =" has an empty value and still counts as given, so the flags tell whether the
        // key was there and not whether it names a folder.
        EXPECT_TRUE(options.aviPathFound && options.dibPathFound && options.kvrPathFound);
        EXPECT_EQ(Boxes(recorder), std::vector<Box>{});
    }
}

TEST_F(OptionsTest, LongLineIsReadInPiecesOf499Bytes) {
    // Pads the text to exactly 499 bytes, so that each piece ends where the reader cuts. A start
    // longer than that would be shortened by the resize.
    const auto piece = [](std::string_view start, char fill) {
        std::string text(start);
        text.resize(499, fill);
        return text;
    };
    // Spaces go after the line is cut, so the first piece's padding moves no boundary.
    const std::string line = piece("detspeed=4", ' ') + piece("interleave=2", 'x') +
                             piece("dScroll=v", 'x') + piece("rxngrpR=7", 'x') + "detR";
    // Four pieces of 499 bytes make 1996, and "detR" adds the last 4.
    ASSERT_EQ(line.size(), 2000u);

    const Options options = Read(kFolders + line + "\n");
    EXPECT_EQ(options.detspeed, 4);
    EXPECT_EQ(options.interleave, 2);
    EXPECT_EQ(options.dScroll, 'V');
    EXPECT_EQ(options.rxngrpR, 7);
    // The leftover "detR" is read as a line of its own and has no "=". With pieces of 500 bytes
    // the first would swallow the "i" of "interleave", and the second would start with an unknown
    // key.
    EXPECT_EQ(Boxes(recorder), std::vector<Box>{NeedsValue("detR")});
}

// Keys are matched with their case and their tabs, so "DetSpeed" and "detspeed\t" are unknown. An
// unknown key with an empty value, an empty key and a blank line pass without a box. The row with
// a zero byte gives its length, 9, to keep what follows that byte in the file; the reader ends the
// line there and sees just "foo".
TEST_F(OptionsTest, LinesThatAreNoSettings) {
    const struct {
        std::string lines;
        std::vector<Box> boxes;
    } cases[] = {
        {"[Settings]", {NeedsValue("[Settings]")}},
        {"detspeed 3", {NeedsValue("detspeed3")}},
        {HighBytes(), {NeedsValue(HighBytes())}},
        {std::string("foo\0bar=1", 9), {NeedsValue("foo")}},
        {"foo = 1", {Unknown("foo")}},
        {"DetSpeed = 3", {Unknown("DetSpeed")}},
        {"detspeed\t= 3", {Unknown("detspeed\t")}},
        {"foo =", {}},
        {"", {}},
        {"   \r\n\n", {}},
        {"= 5", {}},
        {"[Settings]\nfoo = 1\nbar = 2",
         {NeedsValue("[Settings]"), Unknown("foo"), Unknown("bar")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.lines));
        const Options options = Read(kFolders + c.lines);
        EXPECT_EQ(Boxes(recorder), c.boxes);
        // Some rows come close to setting detspeed to 3; the default shows that none of them was
        // taken.
        EXPECT_EQ(options.detspeed, 1);
    }
}

// Lines without a value and unknown keys share one count: line0 to line9 alternate between the two
// boxes, five of each, and the other 990 lines are covered by the single notice. The detspeed line
// after them is still read, so reaching the bound silences the boxes but does not stop the reader.
TEST_F(OptionsTest, AFileFullOfLinesThatAreNoSettingsShowsTenBoxesAndOneNotice) {
    std::string lines;
    for (int i = 0; i < 1000; ++i)
        lines += "line" + std::to_string(i) + (i % 2 ? "=1\n" : "\n");
    const Options options = Read(kFolders + lines + "detspeed=4\n");
    std::vector<Box> expected;
    for (int i = 0; i < 10; ++i)
        expected.push_back(i % 2 ? Unknown("line" + std::to_string(i))
                                 : NeedsValue("line" + std::to_string(i)));
    expected.push_back({"kalvenor.ini holds more lines that are not settings.  They are skipped.",
                        "kalvenor.ini", MsgIcon::Warning});
    EXPECT_EQ(Boxes(recorder), expected);
    EXPECT_EQ(options.detspeed, 4);
}

// A first run is a file that gives none of the folders. The search takes the file's own folder as
// kvr_path and its avi and dib subfolders, then appends the three lines. A last line without an
// end gets one first, as "detspeed=3" and "kvr_path=" would otherwise run together into one line.
TEST_F(OptionsTest, FirstRunFindsTheFoldersAndAppendsThem) {
    const struct {
        std::string_view ini;
        std::string_view kept; // what stands before the appended lines
    } cases[] = {
        {"", ""},
        {"detspeed=3\n", "detspeed=3\n"},
        {"detspeed=3\r\n", "detspeed=3\r\n"},
        {"detspeed=3", "detspeed=3\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        // A fresh folder for each round, because the first run changes the file it finds.
        TempFolder start;
        start.makeFolder("dib");
        start.makeFolder("avi");
        start.write("kalvenor.ini", c.ini);
        recorder.shown.clear();

        const Options options(start.path());
        EXPECT_EQ(options.kvr_path.view(), start.path());
        EXPECT_EQ(options.avi_path.view(), start.file("avi"));
        EXPECT_EQ(options.dib_path.view(), start.file("dib"));
        EXPECT_TRUE(options.aviPathFound && options.dibPathFound && options.kvrPathFound);
        EXPECT_EQ(Boxes(recorder), std::vector<Box>{});
        const std::string expected = std::string(c.kept) + "kvr_path=" + start.path() +
                                     "\r\navi_path=" + start.file("avi") +
                                     "\r\ndib_path=" + start.file("dib") + "\r\n";
        EXPECT_EQ(start.read("kalvenor.ini"), expected);

        // The appended lines count as given on the next start.
        const Options again(start.path());
        EXPECT_EQ(again.kvr_path.view(), start.path());
        EXPECT_EQ(again.avi_path.view(), start.file("avi"));
        EXPECT_EQ(again.dib_path.view(), start.file("dib"));
        EXPECT_EQ(again.detspeed, c.ini.empty() ? 1 : 3);
        // The second start finds the folders given and appends nothing, so the file does not grow
        // from start to start.
        EXPECT_EQ(start.read("kalvenor.ini"), expected);
        EXPECT_EQ(Boxes(recorder), std::vector<Box>{});
    }
}

// The file was read whole and rewritten to add three lines: 100 MB of empty lines took
// 188 MB more. Past a bound it is left alone, and the folders are found again each start.
TEST_F(OptionsTest, FirstRunLeavesAFileFarLargerThanSettingsAsItIs) {
    TempFolder start;
    start.makeFolder("dib");
    start.makeFolder("avi");
    // 2,097,152 empty lines, with a setting behind them to show that the large file is still read
    // to its end.
    const std::string ini = std::string(2u << 20, '\n') + "detspeed=3\n";
    start.write("kalvenor.ini", ini);
    for (const char* run : {"first run", "next run"}) {
        SCOPED_TRACE(run);
        const Options options(start.path());
        EXPECT_EQ(options.avi_path.view(), start.file("avi"));
        EXPECT_EQ(options.dib_path.view(), start.file("dib"));
        EXPECT_EQ(options.detspeed, 3);
        EXPECT_EQ(Boxes(recorder), std::vector<Box>{});
        // Compared inside EXPECT_TRUE so that a failure does not print two strings of 2 MB.
        EXPECT_TRUE(start.read("kalvenor.ini") == ini) << "the file was rewritten";
    }
}

// The folders are checked in the order avi, dib, kvr, and the report stops at the first one not
// given. The first-run search is all or nothing: with dib missing, the avi folder that exists is
// not taken either. "avi_path=" alone already counts as given, so no search starts and dib is the
// one reported. Folders that are given are not checked for existence.
TEST_F(OptionsTest, FirstMissingFolderIsReported) {
    const struct {
        std::string_view label;
        std::string_view ini;
        bool dib, avi; // subfolders beside the file
        std::string_view aviPath, dibPath, kvrPath;
        std::vector<Box> boxes;
    } cases[] = {
        {"first run without avi", "", true, false, "", "", "", {kFirstRunFailed, kNoAvi}},
        {"first run without dib", "", false, true, "", "", "", {kFirstRunFailed, kNoAvi}},
        {"first run without both", "\n", false, false, "", "", "", {kFirstRunFailed, kNoAvi}},
        {"only avi_path", "avi_path=/x\n", true, true, "/x", "", "", {kNoDib}},
        {"avi_path= alone", "avi_path=", true, true, "", "", "", {kNoDib}},
        {"no kvr_path", "avi_path=/x\ndib_path=/y\n", true, true, "/x", "/y", "", {kNoHome}},
        {"no avi_path", "dib_path=/y\nkvr_path=/z\n", true, true, "", "/y", "/z", {kNoAvi}},
        {"folders that do not exist", kFolders, false, false, "/a", "/d", "/k", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder start;
        if (c.dib)
            start.makeFolder("dib");
        if (c.avi)
            start.makeFolder("avi");
        start.write("kalvenor.ini", c.ini);
        recorder.shown.clear();

        const Options options(start.path());
        EXPECT_EQ(Boxes(recorder), c.boxes);
        EXPECT_EQ(options.avi_path.view(), c.aviPath);
        EXPECT_EQ(options.dib_path.view(), c.dibPath);
        EXPECT_EQ(options.kvr_path.view(), c.kvrPath);
        // A search that fails, or that never starts, leaves the file as it was.
        EXPECT_EQ(start.read("kalvenor.ini"), c.ini);
    }
}

// Prints the box to standard error, which is what a death test matches. Boxes kept by a recorder
// would be lost with the child process.
MsgAnswer PrintBox(const MessageBoxRequest& box) {
    std::fprintf(stderr, "%s | %s | %s\n", box.text.c_str(), box.caption.c_str(),
                 box.icon == MsgIcon::Error ? "error icon" : "other icon");
    return MsgAnswer::Ok;
}

// Covers a folder without the file, a folder that does not exist, and a folder standing at the
// file's name. In each the constructor shows its box and then ends the process, so a caller never
// gets an Options without a settings file behind it.
TEST(OptionsDeathTest, EndsWhenTheFileCannotBeRead) {
    TempFolder empty;
    TempFolder withFolderNamedLikeTheFile;
    withFolderNamedLikeTheFile.makeFolder("kalvenor.ini");
    for (const std::string& folder :
         {empty.path(), empty.file("missing"), withFolderNamedLikeTheFile.path()}) {
        SCOPED_TRACE(folder);
        // The handler is set inside the statement, which runs in the child, so the test process
        // keeps its own.
        EXPECT_EXIT(
            {
                SetMessageBoxHandler(PrintBox);
                Options options(folder);
            },
            ::testing::ExitedWithCode(255), "Can't find kalvenor\\.ini \\| Error \\| error icon");
    }
}

// Values that differ from every default and from each other.
void SetEveryKey(Options& options, std::string_view home) {
    options.avi_path = "/media/avi";
    options.dib_path = "/media/dib";
    // This is also the folder Save writes to, so a test picks the target of the save through
    // `home`.
    options.kvr_path = home;
    options.rxngrpR = 10;
    options.rxngrpG = 20;
    options.rxngrpB = 30;
    // Neighbouring switches alternate, so a save that mixed up two of them would show.
    options.showGroupAndName = true;
    options.showReaction = false;
    options.showMechanism = true;
    options.showDetails = false;
    options.detR = 40;
    options.detG = 50;
    options.detB = 60;
    options.detspeed = 5;
    options.showRxnInColor = 0;
    options.interleave = 3;
    options.dScroll = 'V';
}

TEST_F(OptionsTest, SaveWritesEveryKeyInOrder) {
    Options options = Read(kFolders);
    TempFolder target;
    // The old content is longer than the settings, so a save that overwrote just the start of the
    // file would leave a tail of "x".
    target.write("kalvenor.ini", std::string(2000, 'x'));
    SetEveryKey(options, target.path());

    options.Save();

    EXPECT_EQ(target.read("kalvenor.ini"), "avi_path = /media/avi\r\n"
                                           "dib_path = /media/dib\r\n"
                                           "kvr_path = " +
                                               target.path() +
                                               "\r\n"
                                               "rxngrpR = 10\r\n"
                                               "rxngrpG = 20\r\n"
                                               "rxngrpB = 30\r\n"
                                               "showGroupAndName = 1\r\n"
                                               "showReaction = 0\r\n"
                                               "showMechanism = 1\r\n"
                                               "showDetails = 0\r\n"
                                               "detR = 40\r\n"
                                               "detG = 50\r\n"
                                               "detB = 60\r\n"
                                               "detspeed = 5\r\n"
                                               "showRxnInColor = 0\r\n"
                                               "interleave = 3\r\n"
                                               "dScroll = V\r\n");
    // The file that was read stays as it was, since Save goes by kvr_path and not by the folder
    // given to the constructor.
    EXPECT_EQ(home.read("kalvenor.ini"), kFolders);
    EXPECT_EQ(Boxes(recorder), std::vector<Box>{});
}

TEST_F(OptionsTest, SavedSettingsReadBackTheSame) {
    Options saved = Read(kFolders);
    // Naming the fixture's own folder makes the save replace the very file that was read, and the
    // next Options then starts from it.
    SetEveryKey(saved, home.path());
    saved.Save();

    recorder.shown.clear();
    const Options read(home.path());
    EXPECT_EQ(read.avi_path.view(), saved.avi_path.view());
    EXPECT_EQ(read.dib_path.view(), saved.dib_path.view());
    EXPECT_EQ(read.kvr_path.view(), saved.kvr_path.view());
    EXPECT_EQ(read.dScroll, saved.dScroll);
    EXPECT_EQ(read.rxngrpR, saved.rxngrpR);
    EXPECT_EQ(read.rxngrpG, saved.rxngrpG);
    EXPECT_EQ(read.rxngrpB, saved.rxngrpB);
    EXPECT_EQ(read.detR, saved.detR);
    EXPECT_EQ(read.detG, saved.detG);
    EXPECT_EQ(read.detB, saved.detB);
    EXPECT_EQ(read.detspeed, saved.detspeed);
    EXPECT_EQ(read.interleave, saved.interleave);
    EXPECT_EQ(read.showGroupAndName, saved.showGroupAndName);
    EXPECT_EQ(read.showReaction, saved.showReaction);
    EXPECT_EQ(read.showMechanism, saved.showMechanism);
    EXPECT_EQ(read.showDetails, saved.showDetails);
    EXPECT_EQ(read.showRxnInColor, saved.showRxnInColor);
    EXPECT_EQ(Boxes(recorder), std::vector<Box>{});
}

// Three targets fail alike, with one box: a folder that does not exist, an empty path, and a
// folder standing at the file's name.
TEST_F(OptionsTest, SaveWritesNothingOutsideAWritableHomeFolder) {
    TempFolder other;
    other.makeFolder("kalvenor.ini");
    const struct {
        std::string_view label;
        std::string kvrPath;
    } cases[] = {
        {"home folder missing", home.file("gone")},
        {"home folder empty", ""},
        {"kalvenor.ini cannot be replaced", other.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Options options = Read(kFolders);
        SetEveryKey(options, c.kvrPath);

        options.Save();

        const Box couldNotWrite{"Could not write to kalvenor.ini!", "Error", MsgIcon::None};
        EXPECT_EQ(Boxes(recorder), std::vector<Box>{couldNotWrite});
        EXPECT_EQ(home.read("kalvenor.ini"), kFolders);
        // The missing home folder is not created along the way.
        EXPECT_FALSE(home.exists("gone"));
        // A failed save does not roll back the values held in memory.
        EXPECT_EQ(options.detspeed, 5);
    }
}

// The name inside `parent` of a folder whose path is `length` bytes long, in two names
// short enough for the file system.
std::string NameOfLength(const TempFolder& parent, std::size_t length) {
    // What is left for both names after the parent's path and a slash. For length 490 and a parent
    // of 20 bytes that is 469, split into 234, a slash and 234. The length must exceed the
    // parent's path by a few bytes, as these unsigned subtractions would wrap.
    const std::size_t rest = length - parent.path().size() - 1;
    const std::size_t first = rest / 2;
    return std::string(first, 'f') + "/" + std::string(rest - first - 1, 's');
}

TEST_F(OptionsTest, FoldersWithSpacesReadBackAsWritten) {
    TempFolder start;
    const std::string home = start.makeFolder("My  Course");
    start.makeFolder("My  Course/dib");
    start.makeFolder("My  Course/avi");
    start.write("My  Course/kalvenor.ini", "");

    // Built for its effect on the file: its first run appends the folder lines that `again` then
    // has to read back with both spaces in place.
    const Options found(home);
    const Options again(home);
    EXPECT_EQ(again.kvr_path.view(), home);
    EXPECT_EQ(again.avi_path.view(), home + "/avi");
    EXPECT_EQ(again.dib_path.view(), home + "/dib");

    Options saved(home);
    saved.avi_path = "/media/My Clips/avi";
    saved.dib_path = "/media/My  Drawings";
    // Save puts spaces around "=", unlike the lines a first run appends, so the reader has to trim
    // those and still keep the double space inside the folder.
    saved.Save();
    const Options read(home);
    EXPECT_EQ(read.avi_path.view(), saved.avi_path.view());
    EXPECT_EQ(read.dib_path.view(), saved.dib_path.view());
    EXPECT_EQ(read.kvr_path.view(), home);
    EXPECT_EQ(Boxes(recorder), std::vector<Box>{});
}

// A line over 499 bytes would come back in pieces, with the folder cut short. The longest folder
// allowed is saved and read back whole; one byte more refuses the entire save.
TEST_F(OptionsTest, SaveWritesNoLineTheReaderWouldTakeInPieces) {
    const Box couldNotWrite{"Could not write to kalvenor.ini!", "Error", MsgIcon::None};
    const struct {
        std::size_t length;
        std::vector<Box> boxes;
    } cases[] = {
        {Options::kMostFolderBytes, {}},
        {Options::kMostFolderBytes + 1, {couldNotWrite}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Options options = Read(kFolders);
        TempFolder target;
        SetEveryKey(options, target.path());
        // The slash counts towards the length, hence one "d" fewer.
        options.dib_path = "/" + std::string(c.length - 1, 'd');

        options.Save();

        EXPECT_EQ(Boxes(recorder), c.boxes);
        if (!c.boxes.empty()) {
            // The target never held a file, and the refused save did not leave a partial one
            // there.
            EXPECT_EQ(target.read("kalvenor.ini"), "<missing>");
            continue;
        }
        const Options read(target.path());
        EXPECT_EQ(read.dib_path.view(), options.dib_path.view());
        EXPECT_EQ(Boxes(recorder), std::vector<Box>{});
    }
}

TEST_F(OptionsTest, FirstRunWritesNoFolderLineTheReaderWouldTakeInPieces) {
    TempFolder start;
    // "avi_path=" and the home's avi folder come to more than 499 bytes.
    const std::string name = NameOfLength(start, 490);
    const std::string home = start.makeFolder(name);
    start.makeFolder(name + "/dib");
    start.makeFolder(name + "/avi");
    start.write(name + "/kalvenor.ini", "detspeed=3\n");

    for (const char* run : {"first run", "next run"}) {
        SCOPED_TRACE(run);
        recorder.shown.clear();
        const Options options(home);
        EXPECT_EQ(options.kvr_path.view(), home);
        EXPECT_EQ(options.avi_path.view(), home + "/avi");
        EXPECT_EQ(options.detspeed, 3);
        EXPECT_EQ(Boxes(recorder), std::vector<Box>{});
        // The kvr_path line alone would come to 499 bytes, but none of the three lines is
        // appended. The file therefore still counts as a first run, and the next start finds the
        // folders anew.
        EXPECT_EQ(start.read(name + "/kalvenor.ini"), "detspeed=3\n");
    }
}

} // namespace

/*
 * Checks the text form of the review log and how it fares on disk. The first tests turn times into
 * text and back and read a clock set to a chosen start. The others put a log into a temporary
 * folder, byte by byte or through AppendReview, read it with ReadReviewLog and compare the
 * reviews, the count of skipped lines and the bytes left in the file. Bad lines are counted and
 * passed over, an incomplete last line must not swallow the next review, and neither reading nor a
 * failed append may change what is there.
 */
#include "review/ReviewLog.h"

#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono;

// A text that does not parse makes value() throw, so a mistyped time in a test fails that test
// instead of passing as some other moment.
ReviewTime At(std::string_view text) {
    return ParseReviewTime(text).value();
}

// The reviews read, with their stems written out.
std::vector<ReviewRecord> RecordsOf(const ReviewLogReading& reading) {
    std::vector<ReviewRecord> records;
    // A review holds the index of its stem in reading.stems, not the text, so the records can be
    // built only with the whole reading at hand.
    for (const NumberedReview& review : reading.reviews)
        records.push_back({review.time, reading.stems[review.stem], review.grade, review.undo});
    return records;
}

TEST(ReviewTimeTest, ReadsOnlyTheFormItWritesWithRealDates) {
    EXPECT_EQ(FormatReviewTime(At("2026-02-28T23:59:07Z")), "2026-02-28T23:59:07Z");
    // This time is put together from calendar parts, not parsed, so the writer is checked without
    // leaning on the reader. The hour 8 and the minute 5 show that single digits are filled up
    // with a zero.
    EXPECT_EQ(FormatReviewTime(sys_days(year(1999) / 12 / 31) + hours(8) + minutes(5)),
              "1999-12-31T08:05:00Z");
    // 2026 is no leap year, so 29 February fails although the day number alone is possible. The
    // other texts each break one thing: month, hour, minute, the T, the closing Z, an offset in
    // its place, and a sign where a digit belongs.
    for (const char* bad : {"2026-02-29T10:00:00Z", "2026-13-01T10:00:00Z", "2026-01-01T24:00:00Z",
                            "2026-01-01T10:60:00Z", "2026-01-01 10:00:00Z", "2026-01-01T10:00:00",
                            "2026-01-01T10:00:00+01:00", "+026-01-01T10:00:00Z", ""})
        EXPECT_FALSE(ParseReviewTime(bad)) << bad;
}

TEST(ReviewTimeTest, AClockStartingAtAMomentRunsOnFromIt) {
    const ReviewTime start = At("2026-03-02T09:00:00Z");
    const Clock clock = ClockStartingAt(start);
    const ReviewTime first = clock();
    // The pause is longer than a second, so that even a reading in whole seconds must have moved
    // on. The bounds of a minute leave room for a slow machine and still tie both readings to the
    // start.
    std::this_thread::sleep_for(milliseconds(1100));
    const ReviewTime later = clock();
    EXPECT_GE(first, start);
    EXPECT_LT(first, start + minutes(1));
    EXPECT_GT(later, first);
    EXPECT_LT(later, start + minutes(1));
}

// A clock started on the log's last second (KVR_NOW=9999-12-31T23:59:59Z) runs on past the
// years the log can write; a start past them stands for the later reading.
TEST(ReviewTimeTest, AClockStaysWithinTheYearsTheLogWritesAndReads) {
    const ReviewTime last = At("9999-12-31T23:59:59Z");
    const struct {
        ReviewTime start;
        const char* reads;
    } cases[] = {
        {At("0000-01-01T00:00:00Z"), "0000-01-01T00:00:00Z"},
        {last, "9999-12-31T23:59:59Z"},
        {last + seconds(1), "9999-12-31T23:59:59Z"},
        {sys_days(year(31000) / 1 / 1), "9999-12-31T23:59:59Z"},
    };
    for (const auto& test : cases) {
        // The clock is read as soon as it is made, since the first case expects the very second it
        // started on. Starts past the last second, by one second or by thousands of years, read as
        // that last second.
        const ReviewTime read = ClockStartingAt(test.start)();
        EXPECT_EQ(FormatReviewTime(read), test.reads);
        // The text has to parse back to exactly the moment read, so a capped reading loses nothing
        // on its way through the log.
        EXPECT_EQ(ParseReviewTime(test.reads), read) << test.reads;
    }
}

TEST(ReviewLogTest, AppendedReviewsReadBackInOrderAsLinesOfTheirOwn) {
    TempFolder home;
    const std::string path = home.file(kReviewLogName);
    const ReviewRecord records[] = {{At("2026-01-05T09:00:00Z"), "ah_acbas", Grade::Good},
                                    {At("2026-01-05T09:10:00Z"), "ah_acbas", Grade::Again},
                                    {At("2026-01-05T09:10:30Z"), "ah_acbas", Grade::Good, true},
                                    {At("2026-01-06T10:00:00Z"), "et_willm", Grade::Easy}};
    for (const ReviewRecord& record : records)
        ASSERT_TRUE(AppendReview(path, record));
    // The third record holds Good and has its undo flag set, and its line says Undo: the flag
    // decides the word, not the grade. Each line closes with a carriage return and a line feed.
    EXPECT_EQ(home.read(kReviewLogName), "2026-01-05T09:00:00Z ah_acbas Good\r\n"
                                         "2026-01-05T09:10:00Z ah_acbas Again\r\n"
                                         "2026-01-05T09:10:30Z ah_acbas Undo\r\n"
                                         "2026-01-06T10:00:00Z et_willm Easy\r\n");
    const ReviewLogReading reading = ReadReviewLog(path);
    EXPECT_FALSE(reading.unreadable);
    EXPECT_EQ(reading.skippedLines, 0);
    EXPECT_EQ(RecordsOf(reading),
              std::vector<ReviewRecord>(std::begin(records), std::end(records)));
    // Appending must leave no lock file beside the log.
    EXPECT_FALSE(home.exists(std::string(kReviewLogName) + ".lock"));
}

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

TEST(ReviewLogTest, ReaderKeepsReviewsAndCountsWhatIsNot) {
    // With its line end this line is 36 bytes: 20 for the time, 8 for the stem, 4 for the grade,
    // two spaces and the two end bytes. 3000 copies thus make 108000 bytes. The spaced line below
    // is 20 + 1 + 8 + 167 + 4 = 200 bytes without its end, which makes 200 the longest that reads
    // and 201 too long.
    const std::string good = "2026-01-05T09:00:00Z ah_acbas Good\r\n";
    // The longest line that reads, and one longer.
    const std::string spaced = "2026-01-05T09:00:00Z ah_acbas" + std::string(167, ' ') + "Good";
    const std::string thousands = Repeated(good, 3000); // lines across the reader's blocks
    // Texts with a zero byte are given their length, as a plain literal would end there. The
    // literal after \x01 is split because the letters "cba" would otherwise be taken as more hex
    // digits. Blank lines count neither as reviews nor as skipped, and an overlong line counts
    // once, whatever its length.
    const struct {
        const char* what;
        std::string bytes;
        int records;
        int skipped;
    } cases[] = {
        {"empty file", "", 0, 0},
        {"reviews, line feeds alone and blank lines",
         good + "\n2026-01-05T09:00:00Z x Hard\n  \r\n", 2, 0},
        {"hand-spaced fields", "2026-01-05T09:00:00Z\t ah_acbas   Easy  \r\n", 1, 0},
        {"last line cut in the grade", good + "2026-01-05T09:10:00Z ah_acbas Go", 1, 1},
        {"last line cut in the stem", good + "2026-01-05T09:10:00Z ah_ac", 1, 1},
        {"last line whole but for its line end", good + "2026-01-05T09:10:00Z ah_acbas Good", 2, 0},
        {"grade in other letters", "2026-01-05T09:00:00Z ah_acbas good\r\n" + good, 1, 1},
        {"a field too many", "2026-01-05T09:00:00Z ah_acbas Good 3\r\n" + good, 1, 1},
        {"no such day", "2026-02-30T09:00:00Z ah_acbas Good\r\n" + good, 1, 1},
        {"a zero byte", std::string("2026-01-05T09:00:00Z ah_a\0bas Good\r\n", 36) + good, 1, 1},
        {"a control character in the stem",
         "2026-01-05T09:00:00Z ah\x01"
         "cbas Good\r\n" +
             good,
         1, 1},
        {"a huge line", std::string(100000, 'x') + "\n" + good, 1, 1},
        {"a huge last line without its end", good + std::string(100000, 'x'), 1, 1},
        {"bytes that are not text", std::string("\xff\xfe\x80\x00\x01\n\xc3(\n", 9) + good, 1, 2},
        {"thousands of reviews", thousands + thousands, 6000, 0},
        {"a huge line amid thousands", thousands + std::string(200000, 'x') + "\n" + thousands,
         6000, 1},
        {"a line at the longest", spaced + "\n" + good, 2, 0},
        {"a line one longer", " " + spaced + "\n" + good, 1, 1},
        // An undo line reads as an entry of its own; damaged, it is skipped as a review is.
        {"an undo line", good + "2026-01-05T09:01:00Z ah_acbas Undo\r\n", 2, 0},
        {"an undo line cut short", good + "2026-01-05T09:01:00Z ah_acbas Und", 1, 1},
        {"an undo line with a grade", good + "2026-01-05T09:01:00Z ah_acbas Undo Good\r\n", 1, 1},
        {"an undo line in other letters", good + "2026-01-05T09:01:00Z ah_acbas undo\r\n", 1, 1},
        {"an undo line without a stem", good + "2026-01-05T09:01:00Z Undo\r\n", 1, 1},
    };
    for (const auto& test : cases) {
        TempFolder home;
        home.write(kReviewLogName, test.bytes);
        const ReviewLogReading reading = ReadReviewLog(home.file(kReviewLogName));
        EXPECT_EQ(static_cast<int>(reading.reviews.size()), test.records) << test.what;
        EXPECT_EQ(reading.skippedLines, test.skipped) << test.what;
        // Even a damaged log keeps its bytes: reading skips bad lines but never repairs them.
        EXPECT_EQ(home.read(kReviewLogName), test.bytes) << test.what << ": the reader wrote";
    }
}

TEST(ReviewLogTest, MissingLogReadsAsNoReviews) {
    TempFolder home;
    // Before the first review there is no log, so a missing one is no failure, and reading must
    // not create it.
    const ReviewLogReading reading = ReadReviewLog(home.file(kReviewLogName));
    EXPECT_FALSE(reading.unreadable);
    EXPECT_TRUE(reading.reviews.empty());
    EXPECT_FALSE(home.exists(kReviewLogName));
}

// A log that is a FIFO held the start for ever, one that leads to /dev/zero spun at full
// speed; each is refused at once, in a child process so that a wait fails the test. A link
// to a regular log is the log.
TEST(ReviewLogTest, ALogThatIsNoRegularFileIsRefusedAtOnce) {
    TempFolder home;
    home.write("elsewhere.log", "2026-01-05T09:00:00Z ah_acbas Good\r\n");
    const std::string fifo = home.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::function<int(const char* log)> make;
        bool readable;
    } cases[] = {
        {"a FIFO", [](const char* log) { return mkfifo(log, 0600); }, false},
        {"a link to a FIFO", [&](const char* log) { return symlink(fifo.c_str(), log); }, false},
        {"a link to /dev/zero", [](const char* log) { return symlink("/dev/zero", log); }, false},
        {"a folder", [](const char* log) { return mkdir(log, 0700); }, false},
        {"a link to a log",
         [&](const char* log) { return symlink(home.file("elsewhere.log").c_str(), log); }, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string log = home.file(kReviewLogName);
        // Removing a link takes the link and not what it leads to, so the FIFO and elsewhere.log
        // outlive the cases that point at them. On the first pass there is nothing to remove,
        // which is no error.
        std::filesystem::remove(log);
        ASSERT_EQ(test.make(log.c_str()), 0) << std::strerror(errno);
        // If the read hangs or spins, the alarm's signal kills the child after ten seconds, and
        // that is not an exit with code 0. The child's own checks reach the parent only through
        // that code.
        EXPECT_EXIT(
            {
                alarm(10);
                const ReviewLogReading reading = ReadReviewLog(log);
                const bool asExpected = reading.unreadable != test.readable &&
                                        reading.reviews.size() == (test.readable ? 1u : 0u);
                _exit(asExpected ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(ReviewLogTest, AReviewAfterACutLineStartsALineOfItsOwn) {
    const std::string good = "2026-01-05T09:00:00Z ah_acbas Good\r\n";
    const struct {
        const char* what;
        std::string bytes;
        int records; // before the append
        int skipped;
    } cases[] = {
        {"cut in the stem", good + "2026-01-05T09:10:00Z ah_", 1, 1},
        {"cut before the line feed", good + "2026-01-05T09:10:00Z ah_acbas Easy\r", 2, 0},
        {"cut before the carriage return", good + "2026-01-05T09:10:00Z ah_acbas Easy", 2, 0},
    };
    for (const auto& test : cases) {
        TempFolder home;
        home.write(kReviewLogName, test.bytes);
        const std::string path = home.file(kReviewLogName);
        const ReviewRecord added{At("2026-01-06T09:00:00Z"), "ah_alkox", Grade::Hard};
        ASSERT_TRUE(AppendReview(path, added));
        const ReviewLogReading reading = ReadReviewLog(path);
        EXPECT_EQ(reading.skippedLines, test.skipped) << test.what;
        // Joined to the stump "ah_", the new review would make one long bad line: 1 read and 1
        // skipped, where 2 read and 1 skipped are right. The two cut only in their line end
        // already count as reviews and must stay whole.
        ASSERT_EQ(static_cast<int>(reading.reviews.size()), test.records + 1) << test.what;
        EXPECT_EQ(RecordsOf(reading).back(), added) << test.what;
    }
}

TEST(ReviewLogTest, AFailedAppendLeavesTheLogAsItWas) {
    TempFolder home;
    const std::string before = "2026-01-05T09:00:00Z ah_acbas Good\r\n";
    home.write(kReviewLogName, before);
    const ReviewRecord record{At("2026-01-06T09:00:00Z"), "ah_alkox", Grade::Hard};
    {
        // Room for part of the line only, as on a full disk.
        const FileSizeLimit limit(before.size() + 10);
        // The log has 36 bytes and the limit is 46, so only 10 of the new line's 36 bytes fit. The
        // append must report the failure and take back whatever part of the line got in.
        EXPECT_FALSE(AppendReview(home.file(kReviewLogName), record));
    }
    // The block above ends the limit's life before the file is looked at and the next append is
    // tried, which fails for its missing folder instead.
    EXPECT_EQ(home.read(kReviewLogName), before);
    EXPECT_FALSE(AppendReview(home.file("no such folder/kalv_review.log"), record));
}

} // namespace

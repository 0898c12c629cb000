/*
 * Runs the study logic on a home folder of its own, with the catalogue, a log file, a clock the
 * test sets and a recorder for the notices shown. Opening a Study replays the log into cards
 * through the scheduler; Record and Undo add lines to the log and change the cards to match. Many
 * tests therefore compare a running Study with one freshly opened on the same log, or with cards
 * worked out by the scheduler directly. The log and the settings have to be written before the
 * Study that should read them is opened.
 */
#include "review/Study.h"

#include "catalogue/LList.h"
#include "platform/Files.h"
#include "support/MessageRecorder.h"
#include "support/TestHome.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono;

ReviewTime At(std::string_view text) {
    return ParseReviewTime(text).value();
}

// A student's log at ten past noon on 10 March: two reactions overdue by different
// amounts, one known, three in their learning steps (one of them since January), a review
// of a reaction the catalogue no longer has, and two lines that are not reviews.
constexpr std::string_view kLog = "2026-01-01T09:00:00Z an_frhal Good\r\n"
                                  "2026-03-01T09:00:00Z ah_acbas Easy\r\n"
                                  "2026-03-02T09:00:00Z ah_alkox Easy\r\n"
                                  "not a review\r\n"
                                  "2026-03-05T09:00:00Z ah_cthyd Easy\r\n"
                                  "2026-03-10T10:00:00Z zz_gone Good\r\n"
                                  "2026-03-10T11:00:00Z ha_e1 Again\r\n"
                                  "2026-03-10T11:55:00Z et_willm Good\r\n"
                                  "2026-03-10T12:05:00Z et_wil";
// At this moment et_willm, graded Good at 11:55, waits until 12:05, while ha_e1 and an_frhal are
// past their learning steps' waits. ah_acbas and ah_alkox are due, and ah_cthyd, graded Easy on 5
// March, waits until the 13th.
const ReviewTime kNow = At("2026-03-10T12:00:00Z");

TEST(GradeFeedbackTest, SaysTheWaitInTheLargestUnitThatFits) {
    const ReviewTime reviewed = At("2026-03-10T12:00:00Z");
    // The waits stand on both sides of a change of unit: 59 and 60 minutes, 23 hours and 1 day, 30
    // and 31 days. Months are rounded, not cut: 200 days are a little over six and a half months
    // and read as 7. A count of one takes the singular.
    const struct {
        Grade grade;
        seconds wait;
        const char* text;
        const char* preview; // as the grade's preview shows it
    } cases[] = {
        {Grade::Again, minutes(1), "Again: again in 1 minute", "1 min"},
        {Grade::Hard, minutes(6), "Hard: again in 6 minutes", "6 min"},
        {Grade::Good, minutes(59), "Good: again in 59 minutes", "59 min"},
        {Grade::Good, minutes(60), "Good: again in 1 hour", "1 hour"},
        {Grade::Good, hours(23), "Good: again in 23 hours", "23 hours"},
        {Grade::Good, days(1), "Good: again in 1 day", "1 day"},
        {Grade::Easy, days(30), "Easy: again in 30 days", "30 days"},
        {Grade::Easy, days(31), "Easy: again in 1 month", "1 month"},
        {Grade::Good, days(200), "Good: again in 7 months", "7 months"},
        {Grade::Good, days(360), "Good: again in 1 year", "1 year"},
        {Grade::Easy, days(36500), "Easy: again in 100 years", "100 years"},
    };
    for (const auto& test : cases) {
        // Only these two times are set, because the wait told is the span from the last review to
        // the due time. The present moment plays no part in it.
        Card card;
        card.lastReview = reviewed;
        card.due = reviewed + test.wait;
        EXPECT_EQ(GradeFeedback(test.grade, card), test.text);
        EXPECT_EQ(ShortWait(card), test.preview);
    }
}

// Everything the scheduler knows of a card, to compare two of them whole.
auto Whole(const Card& card) {
    // The tuple holds copies, so it can be kept and compared after the Study the card came from is
    // gone. The doubles are compared exactly: the same reviews in the same order must give the
    // same bits, not merely close values.
    return std::tuple(card.state, card.stability, card.difficulty, card.due, card.lastReview,
                      card.learningStep, card.reviews, card.lapses);
}

// Gives each test a fresh home folder with kLog already in it. A test that wants another log
// writes over it before it opens a Study.
class StudyTest : public ::testing::Test {
protected:
    StudyTest() { home.folder.write(kReviewLogName, kLog); }

    // Each call builds a new Study from the files as they are now, and so stands for a restart of
    // the program. The moment is captured by value, so this Study's clock stands still.
    Study Open(ReviewTime now = kNow) {
        return Study(home.options->kvr_path.str(), ls, [now] { return now; });
    }
    void WriteSettings(std::string_view bytes) { home.folder.write(kStudySettingsName, bytes); }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The recorder is there before anything that could show a notice, and the home before
    // the catalogue that is read with its options.
    MessageRecorder boxes;
    TestHome home;
    LList ls{*home.options};
};

TEST_F(StudyTest, LogIsReadWithOneNoticeForAllItsBadLines) {
    const Study study = Open();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The two lines are "not a review" and the last one, cut off after "et_wil". The zz_gone line
    // is well formed, so it is not among them although the catalogue has no such reaction.
    EXPECT_EQ(boxes.shown[0].text, "2 lines of kalv_review.log could not be read as reviews and "
                                   "were skipped. The file keeps them as they are.");
    EXPECT_EQ(home.folder.read(kReviewLogName), kLog);

    const Card known = study.CardOf("ah_cthyd");
    EXPECT_EQ(known.state, CardState::Review);
    // A first Easy gives a stability of 8.2956 days. At the default retention of 0.9 the wait
    // equals the stability, here rounded to whole days: 5 March plus 8 days is the 13th, at the
    // same time of day.
    EXPECT_EQ(known.due, At("2026-03-13T09:00:00Z"));
    EXPECT_NEAR(known.stability, 8.2956, 1e-9);
    // A stem outside the catalogue yields a blank card, even though the log holds a review of it.
    EXPECT_EQ(study.CardOf("zz_gone").reviews, 0);
    EXPECT_EQ(study.StatusOf("et_willm"), StudyStatus::Learning);
    EXPECT_EQ(study.StatusOf("ah_alkox"), StudyStatus::Due);
    EXPECT_EQ(study.StatusOf("ha_sn2"), StudyStatus::New);
}

TEST_F(StudyTest, DueListPutsTheMostOverdueFirstThenTodaysNewOnes) {
    // Two new reactions were started today (the one no reaction has does not count).
    WriteSettings("retention=0.90\r\nnewPerDay=3\r\n");
    const Study study = Open();
    // Of the 3 new ones allowed, ha_e1 and et_willm have used 2 today, so ha_sn2 gets in and ha_e2
    // does not. ha_e1 counts against the limit although it is not in the set asked about. The next
    // time stays unset while something is due now, and for an empty set; otherwise it is the
    // earliest wait to end, as with 12:05 for et_willm before ah_cthyd's 13 March.
    const struct {
        std::vector<std::string> set;
        std::vector<std::string> due;
        std::optional<ReviewTime> next;
    } cases[] = {
        {{"ah_alkox", "ah_acbas", "ah_cthyd", "et_willm", "ha_sn2", "ha_e2", "an_frhal"},
         {"an_frhal", "ah_acbas", "ah_alkox", "ha_sn2"},
         {}},
        {{"ah_cthyd", "et_willm"}, {}, At("2026-03-10T12:05:00Z")},
        {{"ah_cthyd"}, {}, At("2026-03-13T09:00:00Z")},
        {{}, {}, {}},
    };
    for (const auto& test : cases) {
        const DueList list = study.Due(test.set);
        EXPECT_EQ(list.stems, test.due);
        EXPECT_EQ(list.nextDue, test.next);
    }

    WriteSettings("newPerDay=2\r\n");
    // With 2 allowed and 2 started, ha_sn2 has to wait for the next day. That comes before
    // ah_cthyd's due time on the 13th, so midnight is the next moment with something to do.
    const DueList none = Open().Due({"ha_sn2", "ah_cthyd"});
    EXPECT_TRUE(none.stems.empty());
    EXPECT_EQ(none.nextDue, At("2026-03-11T00:00:00Z")) << "new ones again tomorrow";
    // The new day begins at 00:00:00 itself, not a second later.
    EXPECT_EQ(Open(At("2026-03-11T00:00:00Z")).Due({"ha_sn2", "ah_cthyd"}).stems,
              std::vector<std::string>{"ha_sn2"});
}

TEST_F(StudyTest, ProgressCountsEveryReactionOfTheCatalogue) {
    const Progress progress = Open().ProgressOf(ls);
    const auto counts = [](const StatusCounts& c) {
        return std::vector<int>{c.fresh, c.learning, c.due, c.known};
    };
    // The three learning ones are an_frhal, ha_e1 and et_willm. A learning card stays in that
    // count even when its wait is long over; due counts only the two overdue cards past their
    // learning steps. The four numbers add up to the 34 reactions.
    EXPECT_EQ(counts(progress.all), (std::vector<int>{28, 3, 2, 1}));
    ASSERT_EQ(progress.groups.size(), 4u);
    // The groups come in the order of their names, and their counts add up to those of the whole:
    // 19, 1, 7 and 7 reactions make 34.
    const std::pair<std::string, std::vector<int>> groups[] = {{"Alcohols", {16, 0, 2, 1}},
                                                               {"Alkanes", {0, 1, 0, 0}},
                                                               {"Ethers", {6, 1, 0, 0}},
                                                               {"Haloalkanes", {6, 1, 0, 0}}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(progress.groups[i].group, groups[i].first);
        EXPECT_EQ(counts(progress.groups[i].counts), groups[i].second) << groups[i].first;
    }
    // January's review is too old, the unknown reaction's does not count.
    EXPECT_EQ(progress.recentReviews, 5);
    // The five are the reviews of ah_acbas, ah_alkox, ah_cthyd, ha_e1 and et_willm. Only the Again
    // of ha_e1 is neither Good nor Easy.
    EXPECT_EQ(progress.recentGoodOrEasy, 4);
    // Whatever is overdue counts for today: the two due and the three learning cards make 5.
    // ah_cthyd falls on the 13th, three days on. The other days start as zero here, so the
    // comparison also checks that nothing else is planned.
    std::array<int, Progress::kDays> dueOnDay{};
    dueOnDay[0] = 5;
    dueOnDay[3] = 1;
    EXPECT_EQ(progress.dueOnDay, dueOnDay);

    ASSERT_EQ(progress.reactions.size(), 34u);
    const auto row = std::find_if(progress.reactions.begin(), progress.reactions.end(),
                                  [](const ReactionProgress& r) { return r.stem == "ah_cthyd"; });
    ASSERT_NE(row, progress.reactions.end());
    EXPECT_EQ(row->name, "Catalytic hydrogenation of aldehydes and ketones");
    EXPECT_EQ(row->group, "Alcohols");
    EXPECT_EQ(row->status, StudyStatus::Known);
    EXPECT_EQ(row->reviews, 1);
    EXPECT_EQ(row->lapses, 0);
    EXPECT_EQ(row->lastReview, At("2026-03-05T09:00:00Z"));
    EXPECT_EQ(row->due, At("2026-03-13T09:00:00Z"));
    EXPECT_NEAR(row->stability, 8.2956, 1e-9);
    const ReactionProgress& fresh = progress.reactions[1];
    EXPECT_EQ(fresh.stem, "ah_ocaak");
    EXPECT_EQ(fresh.status, StudyStatus::New);
    // A reaction never reviewed has no dates at all, rather than some zero time that could be
    // shown as a real one.
    EXPECT_FALSE(fresh.lastReview || fresh.due);
}

TEST_F(StudyTest, ALogOutOfTimeOrderIsReplayedInTimeOrderWithEqualTimesInFileOrder) {
    // Moments of three reviews each, the grades of a moment in an order that changes the
    // card: the same lines with the moments written last first, and in time order.
    const char* stems[] = {"ah_acbas", "ah_alkox"};
    const char* grades[] = {" Again\r\n", " Good\r\n", " Easy\r\n"};
    std::vector<std::string> moments;
    for (int day = 1; day <= 12; ++day) {
        const std::string time =
            "2026-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T09:00:00Z ";
        std::string lines;
        // Odd days review ah_alkox and even days ah_acbas, three lines with one and the same time.
        // The first grade shifts with the day: day 1 runs Good, Easy, Again and day 2 Easy, Again,
        // Good, so a change of order within a moment would show in the card.
        for (int i = 0; i < 3; ++i)
            lines += time + stems[day % 2] + grades[(day + i) % 3];
        moments.push_back(lines);
    }
    std::string ordered;
    for (const std::string& lines : moments)
        ordered += lines;
    std::string reversed;
    // Only the moments are turned round. The three lines within each keep their order, because for
    // equal times the order in the file is the one that counts.
    for (auto lines = moments.rbegin(); lines != moments.rend(); ++lines)
        reversed += *lines;
    std::string swapped = ordered; // only the first two moments out of order
    swapped.replace(0, moments[0].size() + moments[1].size(), moments[1] + moments[0]);

    // Writes the log, opens a Study on it and returns the numbers of both cards. They are copied
    // out, since the Study ends with the call.
    const auto cards = [&](const std::string& log) {
        home.folder.write(kReviewLogName, log);
        const Study study = Open();
        std::vector<std::tuple<ReviewTime, double, double, int, int>> seen;
        for (const char* stem : stems) {
            const Card card = study.CardOf(stem);
            seen.emplace_back(card.due, card.stability, card.difficulty, card.reviews, card.lapses);
        }
        return seen;
    };
    const auto expected = cards(ordered);
    // Each stem has 6 of the 12 days with 3 reviews each, so all 18 must have been counted before
    // the other orders are compared with this one.
    EXPECT_EQ(std::get<3>(expected[0]), 18);
    EXPECT_EQ(cards(reversed), expected);
    EXPECT_EQ(cards(swapped), expected);
    // Lines out of time order are still good lines and bring up no notice.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(StudyTest, ALongLogGivesEveryCardWhatItsReviewsInOrderGive) {
    // Long enough to be shared out among threads; now and then a review days later.
    constexpr int kReviews = 60'000;
    std::vector<std::string> stems;
    for (const Node& node : ls.Reactions())
        stems.push_back(node.fileName.str());
    // The seed is fixed, so that a failing run can be repeated with the same log.
    std::mt19937 random(20);
    std::uniform_int_distribution<std::size_t> pick(0, stems.size() - 1);
    std::uniform_int_distribution<int> grade(1, 4);
    // A wait is at least one second, so no two reviews share a moment and the log is in time order
    // as written.
    std::uniform_int_distribution<int> wait(1, 600);
    ReviewTime time = At("2024-01-01T00:00:00Z");
    std::string log;
    const FsrsScheduler scheduler;
    std::map<std::string, Card> expected;
    for (int i = 0; i < kReviews; ++i) {
        // Every thousandth review, the first included, comes three days after the one before; 60
        // such gaps let cards go through long waits as well as short ones.
        time += seconds(i % 1000 == 0 ? 86400 * 3 : wait(random));
        const ReviewRecord record{time, stems[pick(random)], Grade(grade(random))};
        log += FormatReviewLine(record) + "\r\n";
        // A stem seen for the first time gets a blank card here. The expected cards are worked out
        // one review after another in plain order, so a replay that splits the work up must still
        // end with the very same values.
        Card& card = expected[record.stem];
        card = scheduler.Review(card, record.time, record.grade);
    }
    home.folder.write(kReviewLogName, log);
    const Study study = Open(time);
    // Makes sure that each reaction of the catalogue was drawn at least once, so the loop below
    // leaves none of them unchecked.
    ASSERT_EQ(expected.size(), stems.size());
    for (const auto& [stem, card] : expected) {
        const Card replayed = study.CardOf(stem);
        EXPECT_EQ(replayed.due, card.due) << stem;
        EXPECT_EQ(replayed.stability, card.stability) << stem;
        EXPECT_EQ(replayed.difficulty, card.difficulty) << stem;
        EXPECT_EQ(replayed.state, card.state) << stem;
        EXPECT_EQ(replayed.reviews, card.reviews) << stem;
        EXPECT_EQ(replayed.lapses, card.lapses) << stem;
    }
}

TEST_F(StudyTest, RecordedReviewsAreOnDiskAndGiveTheSameStateAfterARestart) {
    home.folder.write(kReviewLogName, "");
    ReviewTime now = At("2026-04-01T08:00:00Z");
    // This clock holds a reference to now, unlike the one Open makes, so the test moves the
    // study's time on by changing the variable. The variable has to outlive the Study.
    Study study(home.options->kvr_path.str(), ls, [&now] { return now; });
    // Each wait counts from the review before it. The two Goods take the card through its learning
    // steps, the Again after three days is the single lapse, the next Good brings it back to
    // review, and Hard leaves it there.
    const std::pair<minutes, Grade> reviews[] = {{minutes(0), Grade::Good},
                                                 {minutes(10), Grade::Good},
                                                 {days(3), Grade::Again},
                                                 {minutes(10), Grade::Good},
                                                 {days(2), Grade::Hard}};
    for (const auto& [after, grade] : reviews) {
        now += after;
        ASSERT_TRUE(study.Record("ah_pccox", grade));
    }
    const Card recorded = study.CardOf("ah_pccox");
    EXPECT_EQ(recorded.reviews, 5);
    EXPECT_EQ(recorded.lapses, 1);
    EXPECT_EQ(recorded.state, CardState::Review);

    // The second Study knows only what the log holds, so equal cards show that each grade had
    // reached the file in full.
    const Study again = Open(now);
    const Card replayed = again.CardOf("ah_pccox");
    EXPECT_EQ(replayed.due, recorded.due);
    EXPECT_EQ(replayed.stability, recorded.stability);
    EXPECT_EQ(replayed.difficulty, recorded.difficulty);
    EXPECT_EQ(replayed.lapses, recorded.lapses);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(StudyTest, AReviewThatCannotBeWrittenIsNotCounted) {
    home.folder.write(kReviewLogName, "");
    // The Study is opened while the log is still a proper file. Only then is a folder put in its
    // place, so that the append fails and not the start.
    Study study = Open();
    QFile::remove(QString::fromStdString(home.folder.file(kReviewLogName)));
    home.folder.makeFolder(kReviewLogName); // a folder where the log should be
    EXPECT_FALSE(study.Record("ah_pccox", Grade::Good));
    // A grade counts only once its line is written. Otherwise the card would differ from the one
    // the next start works out from the log.
    EXPECT_EQ(study.StatusOf("ah_pccox"), StudyStatus::New);
}

TEST_F(StudyTest, SettingsAreReadWithDefaultsForWhatCannotBeRead) {
    // Each setting stands or falls by itself: a bad or unknown line brings a notice but leaves the
    // good ones in force, as retention 0.8 beside "colour=red". A missing file means the defaults
    // without a notice.
    const struct {
        const char* bytes; // nullptr: no file
        double retention;
        int newPerDay;
        bool notice;
        bool predictProduct = false;
    } cases[] = {
        {nullptr, 0.9, 10, false},
        {"retention=0.85\r\nnewPerDay=5\r\n", 0.85, 5, false},
        {"newPerDay=0\n", 0.9, 0, false},
        {"retention=1.5\r\nnewPerDay=abc\r\n", 0.9, 10, true},
        {"retention=0.8\r\ncolour=red\r\n", 0.8, 10, true},
        {"retention=0,8\r\nnewPerDay=-1\r\n", 0.9, 10, true},
        // Numbers that compare as neither low nor high, or that no double or int holds.
        {"retention=nan\r\n", 0.9, 10, true},
        {"retention=-nan\r\n", 0.9, 10, true},
        {"retention=NaN(1)\r\n", 0.9, 10, true},
        {"retention=inf\r\nnewPerDay=5\r\n", 0.9, 5, true},
        {"retention=-infinity\r\n", 0.9, 10, true},
        {"retention=1e400\r\n", 0.9, 10, true},
        {"retention=1e-400\r\n", 0.9, 10, true},
        {"retention=0.8\r\nnewPerDay=99999999999999999999\r\n", 0.8, 10, true},
        {"predictProduct=1\r\n", 0.9, 10, false, true},
        {"predictProduct=0\r\n", 0.9, 10, false, false},
        {"predictProduct=yes\r\n", 0.9, 10, true, false},
        {"predictProduct=2\r\n", 0.9, 10, true, false},
    };
    for (const auto& test : cases) {
        boxes.shown.clear();
        // The file of the case before has to go, or the case without a file would read it.
        QFile::remove(QString::fromStdString(home.folder.file(kStudySettingsName)));
        if (test.bytes)
            WriteSettings(test.bytes);
        const StudySettings settings = ReadStudySettings(home.folder.file(kStudySettingsName));
        EXPECT_EQ(settings.desiredRetention, test.retention) << (test.bytes ? test.bytes : "none");
        EXPECT_EQ(settings.newPerDay, test.newPerDay) << (test.bytes ? test.bytes : "none");
        // Two bad lines in one file, as in "retention=1.5" with "newPerDay=abc", still give a
        // single notice.
        EXPECT_EQ(boxes.shown.size(), test.notice ? 1u : 0u) << (test.bytes ? test.bytes : "none");
        EXPECT_EQ(settings.predictProduct, test.predictProduct)
            << (test.bytes ? test.bytes : "none");
    }
}

// A name that is there but no file that can be read gets the file's notice, and is left.
TEST_F(StudyTest, ALogOrSettingsThatAreNoFileGetTheirNoticeAndAreLeftAsTheyAre) {
    QFile::remove(QString::fromStdString(home.folder.file(kReviewLogName)));
    home.folder.makeFolder(kReviewLogName);
    const Study study = Open();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "kalv_review.log could not be read to its end. The reviews "
                                   "not read are not counted; the file is left as it is.");
    // None of the log could be read, so the card is blank, as for a reaction never reviewed.
    EXPECT_EQ(study.CardOf("ah_cthyd").reviews, 0);
    EXPECT_TRUE(FolderExists(home.folder.file(kReviewLogName)));

    const std::string settings = home.folder.file(kStudySettingsName);
    const struct {
        const char* what;
        std::function<int()> make;
    } cases[] = {
        {"a FIFO", [&] { return mkfifo(settings.c_str(), 0600); }},
        {"a link to /dev/zero", [&] { return symlink("/dev/zero", settings.c_str()); }},
        {"a folder", [&] { return mkdir(settings.c_str(), 0700); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // This removes the FIFO, the link or the empty folder of the case before, and of a link
        // only the link itself. The make step fails if the name is still taken.
        std::filesystem::remove(settings);
        ASSERT_EQ(test.make(), 0);
        boxes.shown.clear();
        // What is no regular file gives the defaults in full, as a missing one does, but with a
        // notice.
        EXPECT_EQ(ReadStudySettings(settings), StudySettings{});
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Study settings");
    }
}

TEST_F(StudyTest, ChangedSettingsAreKeptAndRescheduleEveryReaction) {
    Study study = Open();
    const ReviewTime before = study.CardOf("ah_cthyd").due;
    ASSERT_TRUE(study.ChangeSettings({0.8, 4}));
    // All settings are written, with the retention to two decimals, so the file is complete even
    // where only one value was changed.
    EXPECT_EQ(home.folder.read(kStudySettingsName),
              "retention=0.80\r\nnewPerDay=4\r\npredictProduct=0\r\n");
    // Cards already in the study get new due times at once, not only with their next review.
    EXPECT_GT(study.CardOf("ah_cthyd").due, before) << "a lower retention waits longer";
    EXPECT_EQ(Open().Settings(), (StudySettings{0.8, 4}));
    // A retention of 1 would allow for no forgetting and so for no wait, and a count below zero
    // has no meaning. A refused change leaves the settings in force untouched, also the value in
    // it that was good.
    EXPECT_FALSE(study.ChangeSettings({1.0, 4}));
    EXPECT_FALSE(study.ChangeSettings({0.9, -1}));
    EXPECT_EQ(study.Settings(), (StudySettings{0.8, 4}));

    // Predicting the product is kept and reschedules nothing.
    const ReviewTime due = study.CardOf("ah_cthyd").due;
    ASSERT_TRUE(study.ChangeSettings({0.8, 4, true}));
    EXPECT_EQ(home.folder.read(kStudySettingsName),
              "retention=0.80\r\nnewPerDay=4\r\npredictProduct=1\r\n");
    EXPECT_EQ(study.CardOf("ah_cthyd").due, due);
    EXPECT_TRUE(Open().Settings().predictProduct);
}

// A student's slips in every state of a card (new, learning, review, relearning): each grade
// given and taken back at once leaves the card as it was, the same after a restart; what
// each grade would give is what grading gives.
TEST_F(StudyTest, AGradeTakenBackLeavesTheCardAsIfItHadNeverBeenGiven) {
    home.folder.write(kReviewLogName, "");
    ReviewTime now = At("2026-04-01T08:00:00Z");
    Study study(home.options->kvr_path.str(), ls, [&now] { return now; });
    const Grade grades[] = {Grade::Again, Grade::Hard, Grade::Good, Grade::Easy};
    const std::pair<minutes, Grade> reviews[] = {{minutes(0), Grade::Good},
                                                 {minutes(10), Grade::Good},
                                                 {days(3), Grade::Again},
                                                 {minutes(10), Grade::Good},
                                                 {days(2), Grade::Hard}};
    int undone = 0;
    // Before each of the five real grades, all four grades are given and taken back in turn. Each
    // slip moves the clock on by 20 seconds, so the real grade comes 80 seconds after the first
    // slip.
    for (const auto& [after, real] : reviews) {
        now += after;
        for (const Grade slip : grades) {
            SCOPED_TRACE(std::to_string(undone) + " " + GradeName(slip));
            const Card before = study.CardOf("ah_pccox");
            // Grades count from 1 and the array from 0, hence the minus one. The preview is asked
            // for at the same moment as the grade is given, so even the due times must agree.
            const Card preview =
                study.WhatEachGradeGives("ah_pccox")[static_cast<std::size_t>(slip) - 1];
            const std::optional<Card> graded = study.Record("ah_pccox", slip);
            ASSERT_TRUE(graded);
            EXPECT_EQ(Whole(*graded), Whole(preview));
            now += seconds(20);
            ASSERT_TRUE(study.Undo("ah_pccox"));
            ++undone;
            EXPECT_EQ(Whole(study.CardOf("ah_pccox")), Whole(before));
        }
        ASSERT_TRUE(study.Record("ah_pccox", real));
    }
    EXPECT_EQ(study.CardOf("ah_pccox").reviews, 5);
    const std::string log = home.folder.read(kReviewLogName);
    // Taking back adds a line and erases none: 20 slips leave a grade line and an undo line each,
    // which with the 5 real grades makes 45 lines.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5 + 2 * undone);
    EXPECT_EQ(Whole(Open(now).CardOf("ah_pccox")), Whole(study.CardOf("ah_pccox")));
    EXPECT_TRUE(boxes.shown.empty());

    // A new reaction graded and taken back is new again, and counts as none of today's.
    ASSERT_TRUE(study.Record("ha_sn2", Grade::Good));
    ASSERT_TRUE(study.Undo("ha_sn2"));
    EXPECT_EQ(study.StatusOf("ha_sn2"), StudyStatus::New);
    EXPECT_EQ(study.Due({"ha_sn2"}).stems, std::vector<std::string>{"ha_sn2"});
}

TEST_F(StudyTest, UndoLinesCancelTheReviewBeforeThemOfTheirReactionAtEveryStart) {
    // The spaces on both sides let a stem be set straight between a time and a grade.
    const std::string a = " ah_pccox ";
    const std::string b = " et_willm ";
    // Entries are put in time order first, with file order for equal times; then an undo cancels
    // the latest review of its reaction still standing. In "two in turn" the first Undo takes
    // Hard, the second Good, and only the later Easy is left. An undo that finds no review counts
    // as a skipped line, but one for a reaction outside the catalogue does not.
    const struct {
        const char* what;
        std::string log;
        std::string without; // the same reviews, none taken back
        int skipped;
    } cases[] = {
        {"the last review",
         "2026-03-01T09:00:00Z" + a + "Good\r\n2026-03-02T09:00:00Z" + a +
             "Again\r\n2026-03-02T09:00:20Z" + a + "Undo\r\n",
         "2026-03-01T09:00:00Z" + a + "Good\r\n", 0},
        {"only its own reaction's",
         "2026-03-01T09:00:00Z" + a + "Good\r\n2026-03-01T09:01:00Z" + b +
             "Easy\r\n2026-03-01T09:02:00Z" + a + "Undo\r\n",
         "2026-03-01T09:01:00Z" + b + "Easy\r\n", 0},
        {"two in turn",
         "2026-03-01T09:00:00Z" + a + "Good\r\n2026-03-01T09:10:00Z" + a +
             "Hard\r\n2026-03-01T09:11:00Z" + a + "Undo\r\n2026-03-01T09:12:00Z" + a +
             "Undo\r\n2026-03-01T09:13:00Z" + a + "Easy\r\n",
         "2026-03-01T09:13:00Z" + a + "Easy\r\n", 0},
        {"at the moment of the review",
         "2026-03-01T09:00:00Z" + a + "Good\r\n2026-03-01T09:00:00Z" + a +
             "Easy\r\n2026-03-01T09:00:00Z" + a + "Undo\r\n",
         "2026-03-01T09:00:00Z" + a + "Good\r\n", 0},
        // Merged by hand: the undo line is later in time, though not in the file.
        {"written before its review",
         "2026-03-02T09:00:00Z" + a + "Undo\r\n2026-03-01T09:00:00Z" + a +
             "Good\r\n2026-03-01T09:00:00Z" + b + "Good\r\n",
         "2026-03-01T09:00:00Z" + b + "Good\r\n", 0},
        {"orphaned, before any review",
         "2026-03-01T08:00:00Z" + a + "Undo\r\n2026-03-01T09:00:00Z" + a + "Good\r\n",
         "2026-03-01T09:00:00Z" + a + "Good\r\n", 1},
        {"one more than there are reviews",
         "2026-03-01T09:00:00Z" + a + "Good\r\n2026-03-01T09:01:00Z" + a +
             "Undo\r\n2026-03-01T09:02:00Z" + a + "Undo\r\n",
         "", 1},
        {"damaged", "2026-03-01T09:00:00Z" + a + "Good\r\n2026-03-01T09:01:00Z" + a + "Undo 3\r\n",
         "2026-03-01T09:00:00Z" + a + "Good\r\n", 1},
        {"of a reaction no longer in the catalogue",
         "2026-03-01T09:00:00Z" + a + "Good\r\n2026-03-01T09:01:00Z zz_gone Undo\r\n",
         "2026-03-01T09:00:00Z" + a + "Good\r\n", 0},
    };
    // Both cards are compared, so that an undo which hit the wrong reaction would show up in the
    // other one.
    const auto cards = [&](const std::string& log) {
        home.folder.write(kReviewLogName, log);
        const Study study = Open();
        return std::pair(Whole(study.CardOf("ah_pccox")), Whole(study.CardOf("et_willm")));
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const auto expected = cards(test.without);
        // Opening the log without the undone reviews may have left notices of its own; only those
        // of the log under test should count below.
        boxes.shown.clear();
        EXPECT_EQ(cards(test.log), expected);
        EXPECT_EQ(boxes.shown.size(), test.skipped > 0 ? 1u : 0u);
        // The check above does not stop the test when it fails, so the list is tested again before
        // its first entry is used.
        if (test.skipped > 0 && !boxes.shown.empty()) {
            EXPECT_EQ(boxes.shown[0].text, std::to_string(test.skipped) +
                                               " line of kalv_review.log could not be read as "
                                               "reviews and were skipped. The file keeps them "
                                               "as they are.");
        }
        // Cancelled reviews and their undo lines stay in the file. They are worked out anew at
        // each start.
        EXPECT_EQ(home.folder.read(kReviewLogName), test.log) << "the start wrote";
    }
}

TEST_F(StudyTest, AGradeIsTakenBackOnlyWhenThisStudyGaveOneAndTheLogCanBeWritten) {
    home.folder.write(kReviewLogName, "2026-03-01T09:00:00Z ah_acbas Good\r\n");
    Study study = Open();
    // Undo reaches only grades given through this Study object. The review of ah_acbas came from
    // the log at the start, so it cannot be taken back, and a refusal writes nothing.
    EXPECT_FALSE(study.Undo("ah_pccox")) << "never graded";
    EXPECT_FALSE(study.Undo("ah_acbas")) << "graded before this start";
    EXPECT_FALSE(study.Undo("zz_gone"));
    EXPECT_EQ(home.folder.read(kReviewLogName), "2026-03-01T09:00:00Z ah_acbas Good\r\n");

    ASSERT_TRUE(study.Record("ah_pccox", Grade::Easy));
    const Card graded = study.CardOf("ah_pccox");
    QFile::remove(QString::fromStdString(home.folder.file(kReviewLogName)));
    home.folder.makeFolder(kReviewLogName);
    // The undo line cannot be written into a folder, so the grade must stand. Dropping it from the
    // card alone would bring it back at the next start.
    EXPECT_FALSE(study.Undo("ah_pccox"));
    EXPECT_EQ(Whole(study.CardOf("ah_pccox")), Whole(graded));
}

// A clock set back: a grade given later but timed earlier is replayed in time order, in
// the study as at the next start, and taking it back takes back that grade, not the review
// timed after it.
TEST_F(StudyTest, GradesUnderAClockSetBackAreReplayedAndTakenBackInTimeOrder) {
    home.folder.write(kReviewLogName, "2026-04-01T10:00:00Z ah_pccox Easy\r\n");
    ReviewTime now = At("2026-04-01T12:00:00Z");
    Study study(home.options->kvr_path.str(), ls, [&now] { return now; });
    ASSERT_TRUE(study.Record("ah_pccox", Grade::Good));
    // The clock now reads 09:00, so the Again given last is the earliest of the three: Again at 9,
    // Easy at 10, Good at 12.
    now -= hours(3);
    ASSERT_TRUE(study.Record("ah_pccox", Grade::Again));
    EXPECT_EQ(study.CardOf("ah_pccox").reviews, 3);
    // The running study must fit the early grade in at its place in time, not at the end, or its
    // card would change with a restart.
    EXPECT_EQ(Whole(study.CardOf("ah_pccox")), Whole(Open(now).CardOf("ah_pccox")));
    // The undo is timed 09:05, after the Again and before the Easy. In time order the Again is
    // thus the only review it can cancel, though the Good at 12:00 is the latest in time.
    now += minutes(5);
    ASSERT_TRUE(study.Undo("ah_pccox"));
    const FsrsScheduler scheduler;
    // The expected card is worked out from the two reviews that remain. The first step can do
    // without a due time, because the Good after it sets its own.
    const Card easy = scheduler.ReviewWithoutDue({}, At("2026-04-01T10:00:00Z"), Grade::Easy);
    const Card easyThenGood = scheduler.Review(easy, At("2026-04-01T12:00:00Z"), Grade::Good);
    EXPECT_EQ(Whole(study.CardOf("ah_pccox")), Whole(easyThenGood));
    EXPECT_EQ(Whole(Open(now).CardOf("ah_pccox")), Whole(easyThenGood));
}

} // namespace

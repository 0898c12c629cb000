// The review log reader on any kalv_review.log, the study worked out from it (the due list
// and the progress of every reaction), then one review appended and taken back: whatever the
// file held, the new review and its undo line must read back as its last, and the card be
// as it was.
#include "catalogue/LList.h"
#include "fuzz/FuzzSupport.h"
#include "review/Study.h"
#include "support/TestHome.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    AnswerMessageBoxesSilently();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TestHome home;
    static const LList ls(*home.options);
    static const std::vector<std::string> everyStem = [] {
        std::vector<std::string> stems;
        for (const Node& node : ls.Reactions())
            stems.push_back(node.fileName.str());
        return stems;
    }();
    home.folder.write(kReviewLogName, InputBytes(data, size));
    const std::string path = home.folder.file(kReviewLogName);
    const std::size_t before = ReadReviewLog(path).reviews.size();

    const ReviewTime now = ParseReviewTime("2026-06-01T12:00:00Z").value();
    Study study(home.options->kvr_path.str(), ls, [now] { return now; });
    study.Due(everyStem);
    study.ProgressOf(ls);
    const Card card = study.CardOf("ah_acbas");
    if (!study.Record("ah_acbas", Grade::Hard))
        __builtin_trap();
    const ReviewLogReading graded = ReadReviewLog(path);
    if (graded.reviews.size() != before + 1 || graded.reviews.back().time != now ||
        graded.stems[graded.reviews.back().stem] != "ah_acbas" ||
        graded.reviews.back().grade != Grade::Hard || graded.reviews.back().undo)
        __builtin_trap();

    if (!study.Undo("ah_acbas"))
        __builtin_trap();
    const Card undone = study.CardOf("ah_acbas");
    const ReviewLogReading after = ReadReviewLog(path);
    if (after.reviews.size() != before + 2 || !after.reviews.back().undo ||
        after.stems[after.reviews.back().stem] != "ah_acbas" || undone.reviews != card.reviews ||
        undone.due != card.due || undone.stability != card.stability ||
        undone.difficulty != card.difficulty)
        __builtin_trap();
    return 0;
}

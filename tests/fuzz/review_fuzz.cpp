// The review log reader on any kalv_review.log, the study worked out from it (the due list
// and the progress of every reaction), then one review appended: whatever the file held,
// the new review must read back as its last.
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
    if (!study.Record("ah_acbas", Grade::Hard))
        __builtin_trap();

    const ReviewLogReading after = ReadReviewLog(path);
    if (after.reviews.size() != before + 1 || after.reviews.back().time != now ||
        after.stems[after.reviews.back().stem] != "ah_acbas" ||
        after.reviews.back().grade != Grade::Hard)
        __builtin_trap();
    return 0;
}

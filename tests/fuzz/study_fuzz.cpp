// The study settings reader on any kalv_study.ini, a study scheduled with what it read (the
// due list, the progress and one review), then the writer: whatever the file held, the
// settings read are in range, and what is written reads back as written, without a notice.
#include "catalogue/LList.h"
#include "fuzz/FuzzSupport.h"
#include "review/Study.h"
#include "support/MessageRecorder.h"
#include "support/TestHome.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    AnswerMessageBoxesSilently();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TestHome home;
    static const LList ls(*home.options);
    // Reviews to schedule from: a reaction past its learning steps and one in them.
    home.folder.write(kReviewLogName, "2026-01-05T09:00:00Z ah_acbas Good\r\n"
                                      "2026-01-06T09:00:00Z ah_acbas Easy\r\n"
                                      "2026-05-30T09:00:00Z et_willm Again\r\n");
    home.folder.write(kStudySettingsName, InputBytes(data, size));

    const ReviewTime now = ParseReviewTime("2026-06-01T12:00:00Z").value();
    Study study(home.options->kvr_path.str(), ls, [now] { return now; });
    const StudySettings read = study.Settings();
    if (!read.Valid())
        __builtin_trap();
    study.Due({"ah_acbas", "et_willm", "ha_sn2"});
    study.ProgressOf(ls);
    if (!study.Record("ah_acbas", Grade::Good))
        __builtin_trap();

    const std::string path = home.folder.file(kStudySettingsName);
    if (!WriteStudySettings(path, read))
        __builtin_trap();
    const MessageRecorder boxes;
    const StudySettings again = ReadStudySettings(path);
    // The file keeps the retention to two places.
    if (!boxes.shown.empty() || again.newPerDay != read.newPerDay ||
        !(std::abs(again.desiredRetention - read.desiredRetention) <= 0.005 + 1e-9))
        __builtin_trap();
    return 0;
}

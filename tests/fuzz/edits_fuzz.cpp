// The edits file reader on any kalv_ext.tpl, then the writer with one session edit (so
// that it both keeps and replaces old lines), and the reader again on what was written.
#include "catalogue/LList.h"
#include "fuzz/FuzzSupport.h"
#include "support/TestHome.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    AnswerMessageBoxesSilently();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TestHome home;
    home.folder.write("kalv_ext.tpl", InputBytes(data, size));
    {
        LList ls(*home.options);
        const Node& first = *ls.Reactions().begin();
        const std::string name = first.rxnName.str();
        const std::string group = first.groupName.str();
        ls.WriteOutExts(name, group, name + " (edited)", group, "Edited details.");
        ls.WriteChangesToKvr32Ext();
    }
    LList again(*home.options);
    return 0;
}

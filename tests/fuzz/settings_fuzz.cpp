// The settings reader on any kalvenor.ini, first-run discovery included (dib/ and avi/
// are there beside it), then the writer on what was read.
#include "fuzz/FuzzSupport.h"
#include "settings/Options.h"
#include "support/TempFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    AnswerMessageBoxesSilently();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TempFolder folder;
    static const bool madeFolders = [] {
        folder.makeFolder("dib");
        folder.makeFolder("avi");
        return true;
    }();
    (void)madeFolders;

    folder.write("kalvenor.ini", InputBytes(data, size));
    Options options(folder.path());
    // The input may name any home folder; the writer must only write into ours.
    options.kvr_path = folder.path();
    options.Save();
    return 0;
}

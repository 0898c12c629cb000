// The drawing loader on any file, and the black-and-white copy of what it read.
#include "fuzz/FuzzSupport.h"
#include "fuzz/OffscreenApplication.h"
#include "platform/gui/Dib.h"
#include "support/TempFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartOffscreenApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TempFolder folder;
    folder.write("drawing.dib", InputBytes(data, size));
    QImage mono;
    if (const auto image = LoadDib(folder.file("drawing.dib")))
        BlackAndWhite(*image, mono);
    return 0;
}

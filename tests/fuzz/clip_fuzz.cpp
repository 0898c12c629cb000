// The clip reader on any file: it is opened, then the last frame is sought, which decodes
// every frame, then one past it.
#include "fuzz/FuzzSupport.h"
#include "fuzz/OffscreenApplication.h"
#include "platform/gui/AnimationControl.h"
#include "support/TempFolder.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartOffscreenApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TempFolder folder;
    // One control for the run, as the page keeps one: each open closes the clip before.
    static AnimationControl* const control = new AnimationControl;
    folder.write("clip.avi", InputBytes(data, size));
    const std::string path = folder.file("clip.avi");
    if (control->Open(path.c_str())) {
        const auto frames = static_cast<unsigned short>(control->FrameCount());
        control->Seek(static_cast<unsigned short>(frames - 1));
        control->ShownFrame();
        control->Seek(frames);
    }
    control->Open(nullptr);
    return 0;
}

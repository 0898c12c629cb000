#pragma once

#include "settings/Options.h"
#include "support/TempFolder.h"

#include <memory>

// A home folder whose kalvenor.ini names itself for all three folders, so that the
// settings read without a message box.
class TestHome {
public:
    TestHome() {
        const std::string home = folder.path();
        folder.write("kalvenor.ini",
                     "avi_path=" + home + "\r\ndib_path=" + home + "\r\nkvr_path=" + home + "\r\n");
        options = std::make_unique<Options>(home);
    }

    TempFolder folder;
    std::unique_ptr<Options> options;
};

#pragma once

#include "platform/MessageBox.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// What every fuzz target shares. Inputs reach the readers through real files in a
// temporary folder (support/TempFolder.h), as the program reads them.

// No box may wait for an answer: each is answered as if the student took the default.
inline void AnswerMessageBoxesSilently() {
    SetMessageBoxHandler([](const MessageBoxRequest& request) {
        return request.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    });
}

inline std::string_view InputBytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

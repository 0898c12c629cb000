/*
 * Hands each message box request to the single installed handler, which both public functions
 * reach through CurrentHandler, and falls back to standard error when none is set.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <utility>

namespace {
// The static is built on first use, so a handler can be installed during static initialisation.
MessageBoxHandler& CurrentHandler() {
    static MessageBoxHandler handler;
    return handler;
}
} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}

MsgAnswer ShowMessageBox(QObject* owner, std::string_view text, std::string_view caption,
                         MsgIcon icon, MsgButtons buttons) {
    MessageBoxRequest request{owner, std::string(text), std::string(caption), icon, buttons};
    if (const auto& handler = CurrentHandler())
        return handler(request);
    std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
    return buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
}

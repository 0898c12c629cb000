/*
 * Ends the process, skipping atexit handlers and static destructors.
 */
#include "platform/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

void EndProcess(int status) {
    // Unflushed output could be lost in _Exit.
    std::fflush(nullptr);
    std::_Exit(status);
}

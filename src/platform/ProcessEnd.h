#pragma once

// The fatal conditions end the process at once, without unwinding, with this status.
inline constexpr int kFatalExitStatus = -1;

[[noreturn]] void EndProcess(int status);

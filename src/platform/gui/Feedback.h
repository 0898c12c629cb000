#pragma once

#include <functional>

// The platform's default beep.
void Beep();

// Replaces the sound with `handler` (tests count beeps; the offscreen platform is
// silent) and returns the previous handler; an empty handler restores the sound.
using BeepHandler = std::function<void()>;
BeepHandler SetBeepHandler(BeepHandler handler);

// Shows the busy cursor over the whole program while it lives.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

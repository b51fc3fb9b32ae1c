// The temporary files that outputs are written in, on POSIX systems, and
// the signals that would end the program while one exists: a signal whose
// default action ends the program removes every such file first, then
// ends the program as it would have.
#ifndef HUESPIN_SYSTEM_TEMPORARIES_POSIX_H
#define HUESPIN_SYSTEM_TEMPORARIES_POSIX_H

#include <csignal>
#include <string>

// Holds every signal off while it lives, so that a temporary appears and
// goes, and is noted or forgotten, as one step for a handler.
struct SignalsHeld {
    sigset_t before{};

    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;
    SignalsHeld(SignalsHeld &&) = delete;
    SignalsHeld &operator=(SignalsHeld &&) = delete;
};

// Notes the temporary named name in the open folder, to be removed if a
// signal ends the program; returns its slot, or -1 when a program has more
// outputs open at once than there are slots, which leaves it unguarded.
// Called with signals held; the first call takes over the ending signals.
int guard_temporary(int folder, const std::string &name);

// Forgets the temporary in slot, once it is renamed or removed; called
// with signals held.
void unguard_temporary(int slot);

#endif

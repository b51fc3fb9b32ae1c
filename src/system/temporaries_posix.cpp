// Removing the outputs' temporary files when a signal ends the program.
// Only what a handler may touch is kept: a slot for each output open at
// once, with the folder's descriptor and the temporary's short name.
#include "system/temporaries_posix.h"

#include <array>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace
{

struct TemporarySlot {
    volatile std::sig_atomic_t armed = 0;
    int folder = -1;
    std::array<char, 64> name{};
};
std::array<TemporarySlot, 4> temporaries;

extern "C" void remove_temporaries_and_end(int signal)
{
    for (const TemporarySlot &slot : temporaries)
        if (slot.armed != 0)
            (void)unlinkat(slot.folder, slot.name.data(), 0);
    // Raised again, held until the handler returns, the signal then ends
    // the program as it would have.
    (void)std::signal(signal, SIG_DFL);
    (void)raise(signal);
}

// Every signal whose default action ends the program and that a handler
// can catch, of those the system has, beside the real-time ones.
constexpr std::array ending_signals{
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS, SIGFPE,  SIGUSR1,   SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGSYS, SIGPROF, SIGVTALRM,
#ifdef SIGPOLL
    SIGPOLL,
#elif defined(SIGIO)
    SIGIO,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// Takes signal over if it still has its default action: one ignored
// (SIGHUP under nohup, SIGPIPE as prepare_output leaves it) stays ignored,
// and one that a sanitizer handles stays its own.
void take_over(int signal, const struct sigaction &action)
{
    struct sigaction old = {};
    if (sigaction(signal, nullptr, &old) == 0 && (old.sa_flags & SA_SIGINFO) == 0 &&
        old.sa_handler == SIG_DFL)
        (void)sigaction(signal, &action, nullptr);
}

void install_handlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction action = {};
    action.sa_handler = remove_temporaries_and_end;
    sigfillset(&action.sa_mask);
    for (const int signal : ending_signals)
        take_over(signal, action);
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        take_over(signal, action);
#endif
}

} // namespace

SignalsHeld::SignalsHeld()
{
    sigset_t all;
    sigfillset(&all);
    (void)sigprocmask(SIG_BLOCK, &all, &before);
}

SignalsHeld::~SignalsHeld()
{
    (void)sigprocmask(SIG_SETMASK, &before, nullptr);
}

int guard_temporary(int folder, const std::string &name)
{
    install_handlers();
    for (std::size_t slot = 0; slot < temporaries.size(); ++slot) {
        TemporarySlot &free = temporaries[slot];
        if (free.armed != 0 || name.size() >= free.name.size())
            continue;
        std::memcpy(free.name.data(), name.c_str(), name.size() + 1);
        free.folder = folder;
        free.armed = 1;
        return static_cast<int>(slot);
    }
    return -1;
}

void unguard_temporary(int slot)
{
    if (slot >= 0)
        temporaries[static_cast<std::size_t>(slot)].armed = 0;
}

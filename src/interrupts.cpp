#include "interrupts.h"

#include <csignal>
#include <initializer_list>

namespace {

// A signal handler can only hand its news over through a flag like this one.
volatile std::sig_atomic_t caught_signal = 0;

extern "C" void note_signal(int signal_number)
{
    caught_signal = signal_number;
}

} // namespace

void catch_interrupts()
{
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: blocking reads and writes return EINTR
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

int interrupted()
{
    return caught_signal;
}

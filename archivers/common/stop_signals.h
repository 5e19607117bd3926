// SIGTERM, SIGINT and SIGHUP end a stand-in cleanly. They are blocked from the start and read
// from a descriptor where the program waits (on a helper, for an answer) and between chunks
// of its own work; nothing runs in a signal handler. Noticing one throws Stopped, so the work
// directory goes with the unwinding, and the program then ends by the same signal.
#pragma once

namespace tz::arc {

// Thrown where a stop signal is noticed. Deliberately no std::exception: no error handler
// along the way may take it for a failure.
struct Stopped {
    int signal;
};

// Blocks the stop signals (those not ignored at the start) and opens the descriptor that
// reports them. Call before any child is started.
void catchStopSignals();

// Readable while a stop signal waits to be noticed; -1 when they are not caught.
int stopSignalFd();

// The stop signal that has arrived, or 0.
int stopSignal();

// Throws Stopped when a stop signal has arrived.
void throwIfStopped();

// throwIfStopped() for a loop that comes by for every small piece of work (a member of a few
// bytes): the descriptor is read at most once a millisecond.
void throwIfStoppedLately();

// Between fork and exec: gives the child the signal mask the program started with.
// Async-signal-safe.
void restoreSignalMaskInChild();

// Ends the program by `signal` as if it had never been caught (flushing stdio first).
[[noreturn]] void endBySignal(int signal);

}  // namespace tz::arc

// SIGTERM, SIGINT and SIGHUP end a stand-in cleanly. They are blocked from the start and read
// from a descriptor where the program waits (on a helper, for an answer) and between chunks
// of its own work; nothing runs in a signal handler. Noticing one throws Stopped, so the work
// directory goes with the unwinding, and the program then ends by the same signal.
#pragma once

#include "kernel/handover.h"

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

// What the program tells the runtime that started it, on the socket it names in TAZLE_STAGE_FD:
// while files are placed or taken back the runtime waits before it sends SIGKILL. One byte a
// change; the last one stands.
enum class Stage : char { Working = '-', Placing = 'P', TakingBack = 'T' };

// The environment's variable that names the descriptor.
using handover::kStageVariable;

// Takes over the descriptor named in the environment (a socket), closed on
// exec, and drops the variable, so that no helper sees it. catchStopSignals() calls it.
void openStageChannel();

// Tells the runtime the stage; nothing when no runtime listens.
void tellStage(Stage stage);

// A stage for a scope: Working again at its end.
class TellingStage {
public:
    explicit TellingStage(Stage stage) { tellStage(stage); }
    ~TellingStage() { tellStage(Stage::Working); }
    TellingStage(const TellingStage&) = delete;
    TellingStage& operator=(const TellingStage&) = delete;
};

}  // namespace tz::arc

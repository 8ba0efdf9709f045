// Recorded and replayed sessions. With --record=FILE the program keeps, frame
// by frame, what reached the scripts from outside (the time steps, the window's
// focus, the raw input events), with the command-line words, the random seed
// and the clock they started from. With --replay=FILE it runs the scripts on
// those instead of the real clock and devices, so that they take the same path.
#pragma once

#include "fendle/args.h"

DECLARE_FLAG_STRING(record);
DECLARE_FLAG_STRING(replay);

// The exit status of a program whose replay file cannot be used.
constexpr int kExitUnusableSession = 2;

// Starts recording or replaying as the flags ask, before the scripts start;
// seeds the scripts' random numbers either way. A replay puts the recorded
// words in place of the command line's. False, with the reason logged and on
// standard error, when the session cannot be started.
[[nodiscard]] bool beginSession(int* argc, char*** argv);

// The milliseconds to hand to UI_Loop this frame: the measured ones, or the
// recorded ones in a replay. A recording writes the frame out here.
int sessionLoopMs(int measured_ms);

// Whether a replay has played all of its frames.
bool isReplayFinished();

// Ends the recording or the replay when the program ends normally.
void endSession();

// SIGTERM and SIGINT ask the program to end. The handlers only note the
// request; the frame loop reads it and closes the window, so the program
// shuts down as when the user closes it. A second such signal, while that
// shut-down runs, ends the process at once.
#pragma once

// Call before the platform layer starts: it leaves installed handlers alone.
void installStopSignalHandlers();
// The signal that asked the program to end, or 0.
int stopRequestSignal();

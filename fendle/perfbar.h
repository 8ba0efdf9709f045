// An on-screen profiler of one frame: nested, coloured scopes drawn as blocks
// in a thin bar at the right edge of the window.
#pragma once

#include <vector>

struct PerfChunk {
  float start;  // microseconds since the system services started
  float end;
  float r, g, b;
  int depth;  // scopes open when this one started
};

// Measures the work from its construction to its destruction.
class PerfStack {
 public:
  PerfStack(float r, float g, float b);
  ~PerfStack();
  PerfStack(const PerfStack&) = delete;
  PerfStack& operator=(const PerfStack&) = delete;
};

// Drops scopes still open, forgets what was recorded and starts a new cycle.
void startPerformanceBar();
// Draws the scopes recorded since the last start; none may be open.
void drawPerformanceBar();

// What was recorded in this cycle, in the order the scopes ended.
const std::vector<PerfChunk>& performanceBarChunks();

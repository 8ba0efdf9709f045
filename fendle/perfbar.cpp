#include "fendle/perfbar.h"

#include <GL/gl.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "Tarn/System.h"
#include "fendle/core.h"
#include "fendle/debug.h"
#include "fendle/os.h"

namespace {

std::deque<std::pair<const PerfStack*, PerfChunk>> pstack;
std::vector<PerfChunk> chunks;
float start = 0;
bool is_cycle_timed = false;  // the cycle began with the bar on

// The clock, read only while the bar is on: switched off, the bar drops its
// chunks unseen. The first reading after the bar comes on begins a fresh
// cycle, since nothing recorded before carries a time; the scopes open then
// count from that moment.
float now() {
  if (!perfbar_enabled) {
    is_cycle_timed = false;
    return 0;
  }
  const float time = float(system()->GetTimeMicro());
  if (!is_cycle_timed) {
    is_cycle_timed = true;
    for (auto& open : pstack) open.second.start = time;
    chunks.clear();
    start = time;
  }
  return time;
}

void logBroken() {
  LOG("Horribly broken perfstack! Something is very wrong. Oh dearie, dearie me.\n");
}

void vertex(float x, float y) {
  glVertex2f(x, y);
}

}  // namespace

PerfStack::PerfStack(float r, float g, float b) {
  PerfChunk chunk{now(), 0, r, g, b, int(pstack.size())};
  pstack.emplace_back(this, chunk);
}

PerfStack::~PerfStack() {
  const float end = now();
  if (pstack.empty() || pstack.back().first != this) {
    logBroken();
    return;
  }
  PerfChunk chunk = pstack.back().second;
  pstack.pop_back();
  chunk.end = end;
  chunks.push_back(chunk);
}

void startPerformanceBar() {
  if (!pstack.empty()) {
    logBroken();
    pstack.clear();
  }
  chunks.clear();
  start = now();
}

const std::vector<PerfChunk>& performanceBarChunks() {
  return chunks;
}

void drawPerformanceBar() {
  CHECK(pstack.empty());
  now();  // a bar switched on since the last reading draws a fresh cycle
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 1, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  // 1/60 s maps to 6/7 of the height.
  const float scale = 5.1428575e-5f;
  int maxdepth = 0;
  for (const PerfChunk& chunk : chunks) {
    float x1 = 0.99f + -0.01f * chunk.depth, x2 = x1 - 0.009f;
    float y1 = scale * (chunk.start - start), y2 = scale * (chunk.end - start);
    glColor3f(chunk.r, chunk.g, chunk.b);
    vertex(x1, y1), vertex(x2, y1), vertex(x2, y2), vertex(x1, y2);
    maxdepth = std::max(maxdepth, chunk.depth + 1);
  }
  glColor3f(1, 1, 1);
  float x = 0.99f + -0.01f * maxdepth;
  vertex(1, 0.85714287f), vertex(1, 0.86614287f), vertex(x, 0.86614287f), vertex(x, 0.85714287f);
  float m = float(memory_usage() / 2e8);
  vertex(0.99775f, 0), vertex(0.99325f, 0), vertex(0.99325f, m), vertex(0.99775f, m);
  glEnd();
}

// One System::Think with an empty frame tree, without its buffer swap, against
// the platform's event pump alone (Os::Think). Needs a display.
//
// The swap is timed by wrapping SDL's swap function: this program's definition
// takes precedence over the shared library's, forwards to it and adds up the
// time spent inside, which is then taken off the frame's time.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

#include "Tarn/Os.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "Timing.h"

namespace {

int64_t gSwapMicros = 0;

constexpr int kWarmUp = 50;
constexpr int kFrames = 500;
constexpr int kRounds = 5;

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using SwapFunction = void (*)(SDL_Window*);
  static SwapFunction real = reinterpret_cast<SwapFunction>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  const int64_t start = Os::GetTimeMicro();
  real(window);
  gSwapMicros += Os::GetTimeMicro() - start;
}

// Microseconds per call of `step` without the time spent in buffer swaps,
// the best of several rounds; the swap time of that round goes to
// *swap_micros.
template <typename Step>
double MicrosWithoutSwap(Step step, int64_t* swap_micros) {
  double best = 1e30, best_swap = 0;
  for (int round = 0; round < kRounds; round++) {
    gSwapMicros = 0;
    const double total = bench::Seconds(kFrames, step) * 1e6;
    if ((total - gSwapMicros) / kFrames < best) {
      best = (total - gSwapMicros) / kFrames;
      best_swap = double(gSwapMicros) / kFrames;
    }
  }
  if (swap_micros) *swap_micros = static_cast<int64_t>(best_swap);
  return best;
}

int main() {
  System::Init();
  if (!window()->Create(1024, 768, false, TarnWindowSettings())) {
    fprintf(stderr, "no window: this benchmark needs a display\n");
    return 1;
  }
  for (int i = 0; i < kWarmUp; i++) system()->Think();

  int64_t swap = 0;
  const double pump = MicrosWithoutSwap([] { Os::Think(); }, nullptr);
  const double frame = MicrosWithoutSwap([] { system()->Think(); }, &swap);
  const double window_frame = MicrosWithoutSwap([] { window()->Think(1); }, nullptr);

  printf("Os::Think (pump alone):           %8.2f us\n", pump);
  printf("System::Think without the swap:   %8.2f us (the swap itself: %lld us)\n", frame,
         static_cast<long long>(swap));
  printf("  of which TarnWindow::Think:     %8.2f us\n", window_frame);
  printf("ratio System::Think / Os::Think: %.2f (target at most 1.5)\n", frame / pump);
  System::ShutDown();
  return 0;
}

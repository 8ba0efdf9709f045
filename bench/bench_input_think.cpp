// Cost of the input replay for one 16-ms frame with 20 raw events, as a
// fraction of a 60 Hz frame budget (16.7 ms) on the same clock.
#include <cstdio>
#include <vector>

#include "Tarn/Input.h"
#include "Tarn/TarnWindow.h"
#include "Timing.h"

namespace {

class CountingListener : public KeyListener {
 public:
  void OnKeyEvent(const KeyEvent& event) override { events_ += (int)event.GetKeys().size() + 1; }
  int events_ = 0;
};

// Twenty raw events spread over the frame: key presses and releases, mouse
// motion and a wheel notch, then the pump's state event.
std::vector<Os::KeyEvent> frameEvents(int frame, int start) {
  static const TarnKey keys[] = {TarnKey('w'),  TarnKey('a'), TarnKey('s'), TarnKey('d'),
                                 kKeyLeftShift, TarnKey(' '), kKeyTab,      kKeyEnter,
                                 kMouseLButton, kKeyUp};
  std::vector<Os::KeyEvent> events;
  for (int i = 0; i < 19; i++) {
    Os::KeyEvent e;
    e.timestamp = start + i * 16 / 19;
    if (i % 6 == 5) {
      e.mouse_dx = 3;
      e.mouse_dy = -2;
    } else if (i == 18) {
      e.key = kMouseWheelUp;
      e.press_amount = (frame % 2) ? 1.0f : 0.0f;
    } else {
      e.key = keys[(frame + i) % 10];
      e.press_amount = ((frame + i) / 10) % 2 ? 1.0f : 0.0f;
    }
    events.push_back(e);
  }
  Os::KeyEvent state;
  state.timestamp = start + 16;
  events.push_back(state);
  return events;
}

}  // namespace

int main() {
  Input::InitDerivedKeys();
  TarnWindow window;
  Input* input = window.GetInput();
  input->SetNumJoysticks(1);  // another 60 keys and the any-joystick keys are walked every tick
  CountingListener listener;
  listener.BeginKeyListening(input);

  const int kFrames = 4000;
  std::vector<std::vector<Os::KeyEvent>> frames;
  for (int f = 0; f < kFrames; f++) frames.push_back(frameEvents(f, f * 16));
  for (int f = 0; f < 200; f++) input->Replay(false, frames[f], 0, 0);  // warm-up

  int f = 200;
  const double per_frame_ms =
      bench::Seconds(kFrames - 200, [&] { input->Replay(false, frames[f++], 0, 0); }) * 1e3 /
      (kFrames - 200);

  const double budget_ms = 1000.0 / 60;
  std::printf("input replay per 16-ms frame (20 raw events, %d tracked keys): %.4f ms\n",
              kNumKeyboardKeys + 2 * kNumJoystickKeys + Input::GetNumDerivedKeys(), per_frame_ms);
  std::printf("fraction of the 60 Hz frame budget: %.4f (%.2f%%, target under 2%%)\n",
              per_frame_ms / budget_ms, 100 * per_frame_ms / budget_ms);
  std::printf("(listener saw %d keys and events)\n", listener.events_);
  return 0;
}

// Pieces of the Linux platform layer that need no SDL types: the key table and
// the translation of joystick and wheel values into key events, and the
// joystick slot table. The SDL side lives in src/linux.
#pragma once

#include <vector>

#include "Tarn/Os.h"

namespace os_linux {

// The keyboard key of an SDL scancode (USB HID keyboard usage), or kNoKey.
TarnKey KeyFromScancode(int scancode);

// An SDL axis value (-32768 … 32767) on the 0 … 255 scale, centred on 127 … 128.
int ScaleAxis(int value);

// Events for a move of axis 0 … 5 of a joystick slot to a value on the 0 … 255
// scale: only the key on the side of the value changes, the centre releases both.
void AppendAxisEvents(int slot, int axis, int value, const Os::KeyEvent& base,
                      std::vector<Os::KeyEvent>* out);

// Four events for the first hat of a slot, from SDL's hat direction bits.
void AppendHatEvents(int slot, int hat_bits, const Os::KeyEvent& base,
                     std::vector<Os::KeyEvent>* out);

// The key of joystick button b, or kNoKey for buttons that have none.
TarnKey JoystickButtonKey(int slot, int button);

// The key of an SDL game-controller button on a pad's slot, or kNoKey.
TarnKey PadButtonKey(int slot, int sdl_button);

// Events for a move of an SDL game-controller axis (-32768 … 32767; a trigger
// 0 … 32767) of a pad's slot: the key on the side of the value gets its
// distance from the centre, the other side is released.
void AppendPadAxisEvents(int slot, int sdl_axis, int value, const Os::KeyEvent& base,
                         std::vector<Os::KeyEvent>* out);

// A release of every key of a slot, for a joystick that leaves.
void AppendSlotReleaseEvents(int slot, const Os::KeyEvent& base, std::vector<Os::KeyEvent>* out);

// A vertical wheel movement (positive: up): the wheel key pressed by the
// distance, then released.
void AppendWheelEvents(float delta, const Os::KeyEvent& base, std::vector<Os::KeyEvent>* out);

// Stable sort by time stamp: events of equal time keep their arrival order.
void SortByTime(std::vector<Os::KeyEvent>* events);

// Joystick slots by SDL instance id. A slot number is the device of the
// joystick's keys; a slot stays empty after its joystick leaves until another arrives.
class JoystickSlots {
 public:
  // The slot of a new joystick: the first empty one, or a new one at the end.
  int Attach(int instance_id);
  // The slot that was emptied, or -1 when the id is not attached.
  int Detach(int instance_id);
  int Find(int instance_id) const;
  int GetInstanceId(int slot) const { return ids_[slot]; }
  int GetNumSlots() const { return static_cast<int>(ids_.size()); }
  int GetNumOccupied() const;

 private:
  static constexpr int kEmpty = -1;
  std::vector<int> ids_;
};

}  // namespace os_linux

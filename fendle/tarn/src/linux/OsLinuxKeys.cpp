/*
 * Translates SDL input into the engine's keys and key events, and keeps the table of joystick
 * slots. Keyboard scancodes map to TarnKey values. Axis, hat, button and wheel reports become one
 * or more KeyEvents copied from a base event and appended to the caller's vector, and SortByTime
 * orders such a batch by timestamp. JoystickSlots gives each SDL instance id a small slot number
 * and reuses freed slots, so a device keeps its number while it stays plugged in.
 */
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "Tarn/OsLinux.h"

namespace os_linux {

// Letters and digits 1 to 9 map to their lowercase character codes. F1 to F12 and keypad 1 to 9
// are runs offset from kKeyF1 and kKeyPad1. Example: SDL_SCANCODE_C gives 'a' + 2 = 'c'.
TarnKey KeyFromScancode(int scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return TarnKey('a' + scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return TarnKey('1' + scancode - SDL_SCANCODE_1);
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return TarnKey(kKeyF1.index + scancode - SDL_SCANCODE_F1);
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    return TarnKey(kKeyPad1.index + scancode - SDL_SCANCODE_KP_1);
  switch (scancode) {
    // SDL places 0 after 9, outside the range above.
    case SDL_SCANCODE_0:
      return TarnKey('0');
    case SDL_SCANCODE_APOSTROPHE:
      return TarnKey('\'');
    case SDL_SCANCODE_COMMA:
      return TarnKey(',');
    case SDL_SCANCODE_MINUS:
      return TarnKey('-');
    case SDL_SCANCODE_PERIOD:
      return TarnKey('.');
    case SDL_SCANCODE_SLASH:
      return TarnKey('/');
    case SDL_SCANCODE_SEMICOLON:
      return TarnKey(';');
    case SDL_SCANCODE_EQUALS:
      return TarnKey('=');
    case SDL_SCANCODE_LEFTBRACKET:
      return TarnKey('[');
    case SDL_SCANCODE_BACKSLASH:
      return TarnKey('\\');
    case SDL_SCANCODE_RIGHTBRACKET:
      return TarnKey(']');
    case SDL_SCANCODE_GRAVE:
      return TarnKey('`');
    case SDL_SCANCODE_SPACE:
      return TarnKey(' ');
    case SDL_SCANCODE_RETURN:
      return kKeyEnter;
    case SDL_SCANCODE_TAB:
      return kKeyTab;
    case SDL_SCANCODE_BACKSPACE:
      return kKeyBackspace;
    case SDL_SCANCODE_ESCAPE:
      return kKeyEscape;
    case SDL_SCANCODE_HOME:
      return kKeyHome;
    case SDL_SCANCODE_END:
      return kKeyEnd;
    case SDL_SCANCODE_PAGEUP:
      return kKeyPageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return kKeyPageDown;
    case SDL_SCANCODE_DELETE:
      return kKeyDelete;
    case SDL_SCANCODE_RIGHT:
      return kKeyRight;
    case SDL_SCANCODE_LEFT:
      return kKeyLeft;
    case SDL_SCANCODE_UP:
      return kKeyUp;
    case SDL_SCANCODE_DOWN:
      return kKeyDown;
    case SDL_SCANCODE_KP_0:
      return kKeyPad0;
    case SDL_SCANCODE_KP_PERIOD:
      return kKeyPadDecimal;
    case SDL_SCANCODE_KP_MULTIPLY:
      return kKeyPadMultiply;
    case SDL_SCANCODE_KP_PLUS:
      return kKeyPadAdd;
    case SDL_SCANCODE_KP_MINUS:
      return kKeyPadSubtract;
    case SDL_SCANCODE_KP_DIVIDE:
      return kKeyPadDivide;
    case SDL_SCANCODE_KP_ENTER:
      return kKeyPadEnter;
    case SDL_SCANCODE_PRINTSCREEN:
      return kKeyPrintScreen;
    // F13 also counts as Print Screen.
    case SDL_SCANCODE_F13:
      return kKeyPrintScreen;
    case SDL_SCANCODE_CAPSLOCK:
      return kKeyCapsLock;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return kKeyNumLock;
    case SDL_SCANCODE_SCROLLLOCK:
      return kKeyScrollLock;
    case SDL_SCANCODE_PAUSE:
      return kKeyPause;
    case SDL_SCANCODE_INSERT:
      return kKeyInsert;
    case SDL_SCANCODE_KP_EQUALS:
      return kKeyPadEquals;
    case SDL_SCANCODE_LSHIFT:
      return kKeyLeftShift;
    case SDL_SCANCODE_RSHIFT:
      return kKeyRightShift;
    case SDL_SCANCODE_LCTRL:
      return kKeyLeftControl;
    case SDL_SCANCODE_RCTRL:
      return kKeyRightControl;
    case SDL_SCANCODE_LALT:
      return kKeyLeftAlt;
    case SDL_SCANCODE_RALT:
      return kKeyRightAlt;
    case SDL_SCANCODE_LGUI:
      return kKeyLeftGui;
    case SDL_SCANCODE_RGUI:
      return kKeyRightGui;
    default:
      return kNoKey;
  }
}

int ScaleAxis(int value) {
  // Maps SDL's -32768 to 32767 onto 0 to 255, with 128 for a centred stick: -32768 gives 0, 0
  // gives 128 and 32767 gives 255.
  return (std::clamp(value, -32768, 32767) + 32768) >> 8;
}

void AppendAxisEvents(int slot, int axis, int value, const Os::KeyEvent& base,
                      std::vector<Os::KeyEvent>* out) {
  Os::KeyEvent event = base;
  const TarnKey positive(JoystickAxisIndex(axis, true), slot),
      negative(JoystickAxisIndex(axis, false), slot);
  // Values 0 to 126 press the negative key, and 0 gives 1 - 0/128 = 1. Values 129 to 255 press the
  // positive key, and 255 gives 128/128 = 1. 127 and 128 count as centre and release both keys.
  if (value <= 126) {
    event.key = negative;
    event.press_amount = 1 - value / 128.0f;
    out->push_back(event);
  } else if (value >= 129) {
    event.key = positive;
    event.press_amount = (value - 127) / 128.0f;
    out->push_back(event);
  } else {
    event.press_amount = 0;
    event.key = negative;
    out->push_back(event);
    event.key = positive;
    out->push_back(event);
  }
}

void AppendHatEvents(int slot, int hat_bits, const Os::KeyEvent& base,
                     std::vector<Os::KeyEvent>* out) {
  // kBits[d] is the SDL bit for HatDirection(d).
  static const int kBits[kNumHatDirections] = {SDL_HAT_UP, SDL_HAT_RIGHT, SDL_HAT_DOWN,
                                               SDL_HAT_LEFT};
  Os::KeyEvent event = base;
  for (int d = 0; d < kNumHatDirections; d++) {
    event.key = TarnKey(JoystickHatIndex(0, HatDirection(d)), slot);
    // Every direction is sent on each report, so directions no longer held are released. A
    // diagonal such as up plus right presses two.
    event.press_amount = (hat_bits & kBits[d]) ? 1 : 0;
    out->push_back(event);
  }
}

TarnKey JoystickButtonKey(int slot, int button) {
  // Buttons from kNumJoystickButtons on have no key.
  return button >= 0 && button < kNumJoystickButtons ? TarnKey(JoystickButtonIndex(button), slot)
                                                     : kNoKey;
}

TarnKey PadButtonKey(int slot, int sdl_button) {
  static const std::pair<SDL_GameControllerButton, PadButton> kButtons[] = {
      {SDL_CONTROLLER_BUTTON_A, kPadA},
      {SDL_CONTROLLER_BUTTON_B, kPadB},
      {SDL_CONTROLLER_BUTTON_X, kPadX},
      {SDL_CONTROLLER_BUTTON_Y, kPadY},
      {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
      {SDL_CONTROLLER_BUTTON_GUIDE, kPadGuide},
      {SDL_CONTROLLER_BUTTON_START, kPadStart},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftStick},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightStick},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadDpadUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDpadDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadDpadLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadDpadRight},
      {SDL_CONTROLLER_BUTTON_MISC1, kPadMisc},
      {SDL_CONTROLLER_BUTTON_PADDLE1, kPadPaddle1},
      {SDL_CONTROLLER_BUTTON_PADDLE2, kPadPaddle2},
      {SDL_CONTROLLER_BUTTON_PADDLE3, kPadPaddle3},
      {SDL_CONTROLLER_BUTTON_PADDLE4, kPadPaddle4},
      {SDL_CONTROLLER_BUTTON_TOUCHPAD, kPadTouchpad},
  };
  // Pad buttons share the joystick button index space. SDL buttons missing from the table give
  // kNoKey.
  for (const auto& [sdl, pad] : kButtons)
    if (sdl == sdl_button) return TarnKey(JoystickButtonIndex(pad), slot);
  return kNoKey;
}

void AppendPadAxisEvents(int slot, int sdl_axis, int value, const Os::KeyEvent& base,
                         std::vector<Os::KeyEvent>* out) {
  static const std::pair<SDL_GameControllerAxis, PadAxis> kAxes[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, kPadLeftX},
      {SDL_CONTROLLER_AXIS_LEFTY, kPadLeftY},
      {SDL_CONTROLLER_AXIS_RIGHTX, kPadRightX},
      {SDL_CONTROLLER_AXIS_RIGHTY, kPadRightY},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, kPadLeftTrigger},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kPadRightTrigger},
  };
  auto axis = std::find_if(std::begin(kAxes), std::end(kAxes),
                           [&](const auto& a) { return a.first == sdl_axis; });
  if (axis == std::end(kAxes)) return;
  // Example: 16384 gives about 0.5, and -32768 is clamped to -1.
  const float amount = std::clamp(value / 32767.0f, -1.0f, 1.0f);
  const TarnKey positive(JoystickAxisIndex(axis->second, true), slot),
      negative(JoystickAxisIndex(axis->second, false), slot);
  // The far side first: a stick that crosses the centre between two reports
  // must not stay down on the side it left.
  Os::KeyEvent event = base;
  event.key = amount >= 0 ? negative : positive;
  event.press_amount = 0;
  out->push_back(event);
  event.key = amount >= 0 ? positive : negative;
  event.press_amount = std::abs(amount);
  out->push_back(event);
}

void AppendSlotReleaseEvents(int slot, const Os::KeyEvent& base, std::vector<Os::KeyEvent>* out) {
  Os::KeyEvent event = base;
  event.press_amount = 0;
  // Sends a release for every key index below kNumJoystickKeys in this slot.
  for (int index = 0; index < kNumJoystickKeys; index++) {
    event.key = TarnKey(index, slot);
    out->push_back(event);
  }
}

void AppendWheelEvents(float delta, const Os::KeyEvent& base, std::vector<Os::KeyEvent>* out) {
  Os::KeyEvent event = base;
  // A wheel step is a press by the scroll amount and an immediate release with the same time,
  // since a wheel has no held state. Example: a delta of -2 presses wheel down by 2.
  event.key = delta >= 0 ? kMouseWheelUp : kMouseWheelDown;
  event.press_amount = delta >= 0 ? delta : -delta;
  out->push_back(event);
  event.press_amount = 0;
  out->push_back(event);
}

void SortByTime(std::vector<Os::KeyEvent>* events) {
  std::stable_sort(
      events->begin(), events->end(),
      [](const Os::KeyEvent& a, const Os::KeyEvent& b) { return a.timestamp < b.timestamp; });
}

int JoystickSlots::Attach(int instance_id) {
  // The first empty entry is reused, and the table grows only when none is free. Example: with
  // entries 5, empty and 9, attaching 12 gives slot 1.
  auto empty = std::find(ids_.begin(), ids_.end(), kEmpty);
  if (empty != ids_.end()) {
    *empty = instance_id;
    return static_cast<int>(empty - ids_.begin());
  }
  ids_.push_back(instance_id);
  return static_cast<int>(ids_.size()) - 1;
}

int JoystickSlots::Detach(int instance_id) {
  int slot = Find(instance_id);
  // The entry is emptied but kept, so the other slots keep their numbers.
  if (slot >= 0) ids_[slot] = kEmpty;
  return slot;
}

int JoystickSlots::Find(int instance_id) const {
  // Without this check, looking up kEmpty would return a free slot.
  if (instance_id == kEmpty) return -1;
  auto it = std::find(ids_.begin(), ids_.end(), instance_id);
  return it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin());
}

int JoystickSlots::GetNumOccupied() const {
  // Empty entries stay in ids_, so they are subtracted from its size.
  return static_cast<int>(ids_.size() - std::count(ids_.begin(), ids_.end(), kEmpty));
}

}  // namespace os_linux

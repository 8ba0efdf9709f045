// Keys: one small value type for every input that can be pressed, whether a
// keyboard key, a mouse button or motion, a joystick element or a derived key.
#pragma once

#include <cstdint>
#include <string>

constexpr int kDeviceKeyboard = -1;
constexpr int kDeviceAnyJoystick = -2;
constexpr int kDeviceDerived = -3;

constexpr int kNumKeyboardKeys = 314;

// The keys of one joystick (and of kDeviceAnyJoystick), by index: two per
// axis, one for each direction; four per hat, one per HatDirection; one per
// button.
constexpr int kNumJoystickAxes = 6;
constexpr int kNumJoystickHats = 4;
constexpr int kNumJoystickButtons = 32;
enum HatDirection { kHatUp, kHatRight, kHatDown, kHatLeft, kNumHatDirections };

constexpr int kFirstJoystickAxisKey = 0;
constexpr int kFirstJoystickHatKey = kFirstJoystickAxisKey + 2 * kNumJoystickAxes;
constexpr int kFirstJoystickButtonKey = kFirstJoystickHatKey + kNumHatDirections * kNumJoystickHats;
constexpr int kNumJoystickKeys = kFirstJoystickButtonKey + kNumJoystickButtons;

constexpr int JoystickAxisIndex(int axis, bool positive) {
  return kFirstJoystickAxisKey + 2 * axis + (positive ? 0 : 1);
}
constexpr int JoystickHatIndex(int hat, HatDirection direction) {
  return kFirstJoystickHatKey + kNumHatDirections * hat + direction;
}
constexpr int JoystickButtonIndex(int button) {
  return kFirstJoystickButtonKey + button;
}

// A pad is a joystick with the standard layout of a game controller: its
// sticks and triggers are its axes and its buttons its joystick buttons, in
// the order below. The y axes grow downwards, as the window's y does; a
// trigger at rest is 0 and only presses its positive key.
enum PadAxis {
  kPadLeftX,
  kPadLeftY,
  kPadRightX,
  kPadRightY,
  kPadLeftTrigger,
  kPadRightTrigger,
  kNumPadAxes
};
enum PadButton {
  kPadA,
  kPadB,
  kPadX,
  kPadY,
  kPadBack,
  kPadGuide,
  kPadStart,
  kPadLeftStick,
  kPadRightStick,
  kPadLeftShoulder,
  kPadRightShoulder,
  kPadDpadUp,
  kPadDpadDown,
  kPadDpadLeft,
  kPadDpadRight,
  kPadMisc,
  kPadPaddle1,
  kPadPaddle2,
  kPadPaddle3,
  kPadPaddle4,
  kPadTouchpad,
  kNumPadButtons
};
static_assert(kNumPadAxes <= kNumJoystickAxes && kNumPadButtons <= kNumJoystickButtons);

struct TarnKey {
  int16_t index;
  int16_t device;

  constexpr TarnKey() : index(-2), device(kDeviceKeyboard) {}
  constexpr TarnKey(int index, int device = kDeviceKeyboard)
      : index(static_cast<int16_t>(index)), device(static_cast<int16_t>(device)) {}

  constexpr bool operator==(const TarnKey& other) const {
    return index == other.index && device == other.device;
  }
  constexpr bool operator!=(const TarnKey& other) const { return !(*this == other); }

  bool IsDerivedKey() const;
  bool IsKeyboardKey() const;
  bool IsMouseKey() const;
  bool IsJoystickKey() const;
  bool IsMouseMotion() const;
  bool IsJoystickAxis() const;
  bool IsJoystickAxisPos() const;
  bool IsJoystickAxisNeg() const;
  bool IsJoystickHat() const;
  bool IsJoystickHatUp() const;
  bool IsJoystickHatRight() const;
  bool IsJoystickHatDown() const;
  bool IsJoystickHatLeft() const;
  bool IsJoystickButton() const;
  bool IsMotionKey() const;
  bool IsModifierKey() const;
  bool IsTrackable() const;

  int GetJoystickAxisNumber() const { return (index - kFirstJoystickAxisKey) / 2; }
  int GetJoystickHatNumber() const { return (index - kFirstJoystickHatKey) / kNumHatDirections; }
  int GetJoystickButtonNumber() const { return index - kFirstJoystickButtonKey; }

  // Human-readable name; empty for a keyboard-device index that no device
  // produces. Derived keys carry the name they were allocated with (Input).
  std::string GetName() const;
};

constexpr TarnKey kNoKey(-2);
constexpr TarnKey kAnyKey(-1);
constexpr TarnKey kKeyBackspace(8);
constexpr TarnKey kKeyTab(9);
constexpr TarnKey kKeyEnter(13);
constexpr TarnKey kKeyReturn(13);
constexpr TarnKey kKeyEscape(27);
constexpr TarnKey kKeyF1(129);
constexpr TarnKey kKeyF2(130);
constexpr TarnKey kKeyF3(131);
constexpr TarnKey kKeyF4(132);
constexpr TarnKey kKeyF5(133);
constexpr TarnKey kKeyF6(134);
constexpr TarnKey kKeyF7(135);
constexpr TarnKey kKeyF8(136);
constexpr TarnKey kKeyF9(137);
constexpr TarnKey kKeyF10(138);
constexpr TarnKey kKeyF11(139);
constexpr TarnKey kKeyF12(140);
constexpr TarnKey kKeyCapsLock(150);
constexpr TarnKey kKeyNumLock(151);
constexpr TarnKey kKeyScrollLock(152);
constexpr TarnKey kKeyPrintScreen(153);
constexpr TarnKey kKeyPause(154);
constexpr TarnKey kKeyLeftShift(155);
constexpr TarnKey kKeyRightShift(156);
constexpr TarnKey kKeyLeftControl(157);
constexpr TarnKey kKeyRightControl(158);
constexpr TarnKey kKeyLeftAlt(159);
constexpr TarnKey kKeyRightAlt(160);
constexpr TarnKey kKeyLeftGui(161);
constexpr TarnKey kKeyRightGui(162);
constexpr TarnKey kKeyRight(166);
constexpr TarnKey kKeyLeft(167);
constexpr TarnKey kKeyUp(168);
constexpr TarnKey kKeyDown(169);
constexpr TarnKey kKeyPadDivide(170);
constexpr TarnKey kKeyPadMultiply(171);
constexpr TarnKey kKeyPadSubtract(172);
constexpr TarnKey kKeyPadAdd(173);
constexpr TarnKey kKeyPadEnter(174);
constexpr TarnKey kKeyPadDecimal(175);
constexpr TarnKey kKeyPadEquals(176);
constexpr TarnKey kKeyPad0(177);
constexpr TarnKey kKeyPad1(178);
constexpr TarnKey kKeyPad2(179);
constexpr TarnKey kKeyPad3(180);
constexpr TarnKey kKeyPad4(181);
constexpr TarnKey kKeyPad5(182);
constexpr TarnKey kKeyPad6(183);
constexpr TarnKey kKeyPad7(184);
constexpr TarnKey kKeyPad8(185);
constexpr TarnKey kKeyPad9(186);
constexpr TarnKey kKeyDelete(190);
constexpr TarnKey kKeyHome(191);
constexpr TarnKey kKeyInsert(192);
constexpr TarnKey kKeyEnd(193);
constexpr TarnKey kKeyPageUp(194);
constexpr TarnKey kKeyPageDown(195);
constexpr TarnKey kMouseUp(300);
constexpr TarnKey kMouseRight(301);
constexpr TarnKey kMouseDown(302);
constexpr TarnKey kMouseLeft(303);
constexpr TarnKey kMouseWheelUp(304);
constexpr TarnKey kMouseWheelDown(305);
constexpr TarnKey kMouseLButton(306);
constexpr TarnKey kMouseRButton(307);
constexpr TarnKey kMouseMButton(308);

// Derived keys, in the order the input manager allocates them.
constexpr TarnKey kKeyEitherShift(0, kDeviceDerived);
constexpr TarnKey kKeyEitherControl(1, kDeviceDerived);
constexpr TarnKey kKeyEitherAlt(2, kDeviceDerived);
constexpr TarnKey kGuiKeyPageUp(3, kDeviceDerived);
constexpr TarnKey kGuiKeyPageRight(4, kDeviceDerived);
constexpr TarnKey kGuiKeyPageDown(5, kDeviceDerived);
constexpr TarnKey kGuiKeyPageLeft(6, kDeviceDerived);
constexpr TarnKey kGuiKeyScrollUp(7, kDeviceDerived);
constexpr TarnKey kGuiKeyScrollRight(8, kDeviceDerived);
constexpr TarnKey kGuiKeyScrollDown(9, kDeviceDerived);
constexpr TarnKey kGuiKeyScrollLeft(10, kDeviceDerived);
constexpr TarnKey kGuiKeyUp(11, kDeviceDerived);
constexpr TarnKey kGuiKeyRight(12, kDeviceDerived);
constexpr TarnKey kGuiKeyDown(13, kDeviceDerived);
constexpr TarnKey kGuiKeyLeft(14, kDeviceDerived);
constexpr TarnKey kGuiKeyConfirm(15, kDeviceDerived);
constexpr TarnKey kGuiKeyCancel(16, kDeviceDerived);
constexpr TarnKey kGuiKeyPrimaryClick(17, kDeviceDerived);
constexpr TarnKey kGuiKeySecondaryClick(18, kDeviceDerived);
constexpr TarnKey kGuiKeySelectNext(19, kDeviceDerived);
constexpr TarnKey kGuiKeySelectPrev(20, kDeviceDerived);

constexpr int kNumFixedDerivedKeys = 3;
constexpr int kNumBasicDerivedKeys = 21;

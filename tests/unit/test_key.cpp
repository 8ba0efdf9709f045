/*
 * Checks TarnKey on its own: equality, the names GetName gives keyboard, mouse, joystick and
 * derived keys, the classification predicates, and the joystick element numbers read from an
 * index. Derived key names come from Input's static table, so that test sets the table up if it is
 * empty and clears its own allocation afterwards. An out-of-range joystick index ends the process.
 */
#include <gtest/gtest.h>

#include "Tarn/Input.h"
#include "Tarn/Key.h"

namespace {

struct NameCase {
  TarnKey key;
  const char* name;
};

// Equality compares index and device only, so kKeyEnter and kKeyReturn are one key. The
// any-joystick and derived devices stay distinct at the same index.
TEST(TarnKey, EqualityIsByIndexAndDevice) {
  EXPECT_EQ(TarnKey('a'), TarnKey(97, kDeviceKeyboard));
  EXPECT_EQ(kKeyEnter, kKeyReturn);
  EXPECT_NE(TarnKey(5, 0), TarnKey(5, 1));
  EXPECT_NE(TarnKey(5, kDeviceAnyJoystick), TarnKey(5, kDeviceDerived));
}

// Letters are named through their lowercase indices, so 'A' has no name, and neither do 0, 141 and
// 314. Joystick names count from one: index 5 is axis #3 negative, and 28 is button #1.
TEST(TarnKey, KeyboardAndJoystickNames) {
  const NameCase cases[] = {
      {kNoKey, "None"},
      {kAnyKey, "Any"},
      {TarnKey('a'), "A"},
      {TarnKey('z'), "Z"},
      {TarnKey('0'), "0"},
      {TarnKey('\''), "'"},
      {TarnKey('\\'), "\\"},
      {TarnKey('`'), "`"},
      {kKeyBackspace, "Backspace"},
      {kKeyReturn, "Enter"},
      {kKeyEscape, "Escape"},
      {kKeyF1, "F1"},
      {kKeyF12, "F12"},
      {kKeyCapsLock, "Caps lock"},
      {kKeyPrintScreen, "Print screen"},
      {kKeyRightGui, "Right gui"},
      {kKeyDown, "Down"},
      {kKeyPadMultiply, "Key pad *"},
      {kKeyPadEnter, "Key pad enter"},
      {kKeyPadEquals, "Key pad ="},
      {kKeyPad0, "Key pad 0"},
      {kKeyPad9, "Key pad 9"},
      {kKeyInsert, "Insert"},
      {kKeyPageDown, "Page down"},
      {kMouseLeft, "Mouse left"},
      {kMouseWheelDown, "Mouse wheel down"},
      {kMouseMButton, "Middle mouse button"},
      {TarnKey(309), "Mouse button #4"},
      {TarnKey(313), "Mouse button #8"},
      // Keyboard indices that no device produces have no name.
      {TarnKey(0), ""},
      {TarnKey('A'), ""},
      {TarnKey(141), ""},
      {TarnKey(314), ""},
      // Joysticks: the first two axes read as a stick.
      {TarnKey(0, 0), "Joystick #1 right"},
      {TarnKey(3, 0), "Joystick #1 down"},
      {TarnKey(2, kDeviceAnyJoystick), "Joystick up"},
      {TarnKey(5, kDeviceAnyJoystick), "Joystick axis #3 -"},
      {TarnKey(10, 2), "Joystick #3 axis #6 +"},
      {TarnKey(13, 1), "Joystick #2 hat #1 right"},
      {TarnKey(27, 0), "Joystick #1 hat #4 left"},
      {TarnKey(28, 0), "Joystick #1 button #1"},
      {TarnKey(59, kDeviceAnyJoystick), "Joystick button #32"},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(c.key.GetName(), c.name) << "index " << c.key.index << " device " << c.key.device;
}

// The allocated key takes the first index after the basic ones. It is cleared before the test
// ends, so later tests see only the basic keys.
TEST(TarnKey, DerivedKeysCarryTheirAllocatedNames) {
  if (Input::GetNumDerivedKeys() == 0) Input::InitDerivedKeys();
  EXPECT_EQ(kKeyEitherShift.GetName(), "Shift");
  EXPECT_EQ(kGuiKeyScrollLeft.GetName(), "Gui scroll left");
  EXPECT_EQ(kGuiKeySelectPrev.GetName(), "Gui select prev");
  TarnKey extra = Input::AllocateDerivedKey("Jump");
  EXPECT_EQ(extra, TarnKey(kNumBasicDerivedKeys, kDeviceDerived));
  EXPECT_EQ(extra.GetName(), "Jump");
  Input::ClearDerivedKeys();
}

// Index 60 lies past button #32 at index 59, and naming it exits with code 255.
TEST(TarnKeyDeathTest, JoystickIndexOutOfRangeFailsTheAssertion) {
  EXPECT_EXIT(TarnKey(60, 0).GetName(), testing::ExitedWithCode(255), "");
}

// Each predicate has its own bit, so a key's whole classification compares as one int and a
// mismatch shows in a single failure.
enum Predicate {
  kKeyboard = 1 << 0,
  kMouse = 1 << 1,
  kJoystick = 1 << 2,
  kDerived = 1 << 3,
  kMouseMotion = 1 << 4,
  kAxis = 1 << 5,
  kAxisPos = 1 << 6,
  kAxisNeg = 1 << 7,
  kHat = 1 << 8,
  kButton = 1 << 9,
  kMotion = 1 << 10,
  kModifier = 1 << 11,
  kTrackable = 1 << 12,
};

int Predicates(const TarnKey& k) {
  return (k.IsKeyboardKey() ? kKeyboard : 0) | (k.IsMouseKey() ? kMouse : 0) |
         (k.IsJoystickKey() ? kJoystick : 0) | (k.IsDerivedKey() ? kDerived : 0) |
         (k.IsMouseMotion() ? kMouseMotion : 0) | (k.IsJoystickAxis() ? kAxis : 0) |
         (k.IsJoystickAxisPos() ? kAxisPos : 0) | (k.IsJoystickAxisNeg() ? kAxisNeg : 0) |
         (k.IsJoystickHat() ? kHat : 0) | (k.IsJoystickButton() ? kButton : 0) |
         (k.IsMotionKey() ? kMotion : 0) | (k.IsModifierKey() ? kModifier : 0) |
         (k.IsTrackable() ? kTrackable : 0);
}

// Pause is a keyboard key but not trackable, left gui is not a modifier, and a button on the
// any-joystick device counts as both joystick and derived.
TEST(TarnKey, Predicates) {
  struct Case {
    TarnKey key;
    int expected;
  };
  const Case cases[] = {
      {kNoKey, 0},
      {kAnyKey, 0},
      {TarnKey(0), kKeyboard | kTrackable},
      {TarnKey('a'), kKeyboard | kTrackable},
      {kKeyPause, kKeyboard},
      {TarnKey(299), kKeyboard | kTrackable},
      {kKeyLeftShift, kKeyboard | kModifier | kTrackable},
      {kKeyRightAlt, kKeyboard | kModifier | kTrackable},
      {kKeyLeftGui, kKeyboard | kTrackable},
      {kMouseUp, kMouse | kMouseMotion | kMotion | kTrackable},
      {kMouseWheelUp, kMouse | kMouseMotion | kMotion | kTrackable},
      {kMouseLButton, kMouse | kTrackable},
      {TarnKey(313), kMouse | kTrackable},
      {TarnKey(0, 0), kJoystick | kAxis | kAxisPos | kMotion | kTrackable},
      {TarnKey(11, 3), kJoystick | kAxis | kAxisNeg | kMotion | kTrackable},
      {TarnKey(12, 0), kJoystick | kHat | kMotion | kTrackable},
      {TarnKey(27, 0), kJoystick | kHat | kMotion | kTrackable},
      {TarnKey(28, 0), kJoystick | kButton | kTrackable},
      {TarnKey(59, 1), kJoystick | kButton | kTrackable},
      {TarnKey(28, kDeviceAnyJoystick), kJoystick | kDerived | kButton | kTrackable},
      // Derived keys answer by device and index range alone.
      {kGuiKeyUp, kJoystick | kDerived | kAxis | kAxisNeg | kMotion | kTrackable},
      {kKeyEitherShift, kJoystick | kDerived | kAxis | kAxisPos | kMotion | kModifier | kTrackable},
      {kKeyEitherAlt, kJoystick | kDerived | kAxis | kAxisPos | kMotion | kModifier | kTrackable},
      {kGuiKeyPageUp, kJoystick | kDerived | kAxis | kAxisNeg | kMotion | kTrackable},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Predicates(c.key), c.expected)
        << "index " << c.key.index << " device " << c.key.device;
}

// Getters count from zero where names count from one: index 28 is named button #1, so index 40 is
// button number 12. Index 7 is axis number 3, and hat index 22 is hat number 2, pointing down.
TEST(TarnKey, JoystickElementNumbers) {
  EXPECT_EQ(TarnKey(7, 0).GetJoystickAxisNumber(), 3);
  EXPECT_EQ(TarnKey(22, 0).GetJoystickHatNumber(), 2);
  EXPECT_EQ(TarnKey(22, 0).IsJoystickHatDown(), true);
  EXPECT_EQ(TarnKey(21, 0).IsJoystickHatRight(), true);
  EXPECT_EQ(TarnKey(40, 0).GetJoystickButtonNumber(), 12);
}

}  // namespace

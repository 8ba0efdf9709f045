/*
 * Classifies input keys and builds their display names; each key is a device plus an index. On the
 * keyboard device, indices up to 299 are keyboard keys and indices from 300 are mouse keys. The
 * derived device takes its names from Input, and every other device is a joystick whose indices
 * fall into axis, hat and button ranges bounded by the kFirst... constants. GetName picks a naming
 * path by device. Keyboard names come from a table of fixed names, then from upper-cased printable
 * characters, then from numbered ranges.
 */
#include "Tarn/Key.h"

#include "Tarn/Base.h"
#include "Tarn/Input.h"

namespace {

// Names of the keyboard-device keys that are not a printable character.
const char* NamedKeyboardKey(int index) {
  // Returns nullptr for any index without a fixed name, which makes KeyboardKeyName fall through
  // to its other rules.
  switch (index) {
    case -2:
      return "None";
    case -1:
      return "Any";
    case 8:
      return "Backspace";
    case 9:
      return "Tab";
    case 13:
      return "Enter";
    case 27:
      return "Escape";
    case 32:
      return "Space";
    case 150:
      return "Caps lock";
    case 151:
      return "Num lock";
    case 152:
      return "Scroll lock";
    case 153:
      return "Print screen";
    case 154:
      return "Pause";
    case 155:
      return "Left shift";
    case 156:
      return "Right shift";
    case 157:
      return "Left control";
    case 158:
      return "Right control";
    case 159:
      return "Left alt";
    case 160:
      return "Right alt";
    case 161:
      return "Left gui";
    case 162:
      return "Right gui";
    case 166:
      return "Right";
    case 167:
      return "Left";
    case 168:
      return "Up";
    case 169:
      return "Down";
    case 170:
      return "Key pad /";
    case 171:
      return "Key pad *";
    case 172:
      return "Key pad -";
    case 173:
      return "Key pad +";
    case 174:
      return "Key pad enter";
    case 175:
      return "Key pad .";
    case 176:
      return "Key pad =";
    case 190:
      return "Delete";
    case 191:
      return "Home";
    case 192:
      return "Insert";
    case 193:
      return "End";
    case 194:
      return "Page up";
    case 195:
      return "Page down";
    case 300:
      return "Mouse up";
    case 301:
      return "Mouse right";
    case 302:
      return "Mouse down";
    case 303:
      return "Mouse left";
    case 304:
      return "Mouse wheel up";
    case 305:
      return "Mouse wheel down";
    case 306:
      return "Left mouse button";
    case 307:
      return "Right mouse button";
    case 308:
      return "Middle mouse button";
    default:
      return nullptr;
  }
}

// Only digits, lowercase letters and the listed punctuation pass, so uppercase letter codes return
// false here.
bool IsPrintableIndex(int index) {
  switch (index) {
    case '\'':
    case ',':
    case '-':
    case '.':
    case '/':
    case ';':
    case '=':
    case '[':
    case '\\':
    case ']':
    case '`':
      return true;
    default:
      return (index >= '0' && index <= '9') || (index >= 'a' && index <= 'z');
  }
}

// The checks run in order: fixed names, then printable characters, then numbered ranges. For
// example, 132 gives "F4" (132 - 128), 180 gives "Key pad 3" (180 - 177) and 309 gives "Mouse
// button #4" (309 - 305). An index matching none of them gives an empty string.
std::string KeyboardKeyName(int index) {
  if (const char* name = NamedKeyboardKey(index)) return name;
  if (IsPrintableIndex(index)) {
    char c = static_cast<char>(index);
    // Letters are shown in upper case, so 'q' becomes "Q"; digits and punctuation are shown as
    // they are.
    return std::string(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  if (index >= 129 && index <= 140) return Format("F%d", index - 128);
  if (index >= 177 && index <= 186) return Format("Key pad %d", index - 177);
  if (index >= 309 && index <= 313) return Format("Mouse button #%d", index - 305);
  return "";
}

// The direction of a joystick hat's key.
int HatDirectionOf(const TarnKey& key) {
  // Hat keys come in groups of kNumHatDirections consecutive indices, one group per hat, and the
  // remainder is the direction. The offset is taken from kFirstJoystickHatKey, so the result only
  // means something for hat keys.
  return (key.index - kFirstJoystickHatKey) % kNumHatDirections;
}

std::string JoystickKeySuffix(const TarnKey& key) {
  // The first two axes read as a stick.
  static const char* const kStickDirections[] = {"right", "left", "up", "down"};
  // axis_key is only used after IsJoystickAxis passes. Positive and negative halves alternate as
  // in IsJoystickAxisPos, so offsets 0 to 3 are axis 1 +, axis 1 -, axis 2 + and axis 2 -, named
  // right, left, up and down.
  const int axis_key = key.index - kFirstJoystickAxisKey;
  if (key.IsJoystickAxis() && axis_key < 4) return kStickDirections[axis_key];
  // Axis, hat and button numbers are shown counting from 1, so axis number 0 prints as "axis #1
  // +".
  if (key.IsJoystickAxisPos()) return Format("axis #%d +", key.GetJoystickAxisNumber() + 1);
  if (key.IsJoystickAxisNeg()) return Format("axis #%d -", key.GetJoystickAxisNumber() + 1);
  if (key.IsJoystickHat()) {
    // The table is indexed by HatDirectionOf, so offset 1 within a hat's group prints as "right".
    static const char* const kDirections[kNumHatDirections] = {"up", "right", "down", "left"};
    return Format("hat #%d %s", key.GetJoystickHatNumber() + 1, kDirections[HatDirectionOf(key)]);
  }
  if (key.IsJoystickButton()) return Format("button #%d", key.GetJoystickButtonNumber() + 1);
  ASSERT(false);
}

}  // namespace

bool TarnKey::IsDerivedKey() const {
  // Both the derived device and the any-joystick device count as derived.
  return device == kDeviceDerived || device == kDeviceAnyJoystick;
}

bool TarnKey::IsKeyboardKey() const {
  // The index bound of 299 leaves mouse keys out, and the None and Any keys are excluded
  // explicitly.
  return device == kDeviceKeyboard && index <= 299 && *this != kNoKey && *this != kAnyKey;
}

bool TarnKey::IsMouseKey() const {
  return device == kDeviceKeyboard && index >= 300;
}

bool TarnKey::IsJoystickKey() const {
  // Every device other than the keyboard passes this test, and that includes kDeviceDerived.
  return device != kDeviceKeyboard;
}

bool TarnKey::IsMouseMotion() const {
  return device == kDeviceKeyboard && index >= kMouseUp.index && index <= kMouseWheelDown.index;
}

bool TarnKey::IsJoystickAxis() const {
  return IsJoystickKey() && index >= kFirstJoystickAxisKey && index < kFirstJoystickHatKey;
}
bool TarnKey::IsJoystickAxisPos() const {
  // Even offsets from the first axis key are positive and odd offsets are negative: offset 0 is
  // axis 1 +, offset 1 is axis 1 -, offset 2 is axis 2 +.
  return IsJoystickAxis() && (index - kFirstJoystickAxisKey) % 2 == 0;
}
bool TarnKey::IsJoystickAxisNeg() const {
  return IsJoystickAxis() && (index - kFirstJoystickAxisKey) % 2 == 1;
}

bool TarnKey::IsJoystickHat() const {
  return IsJoystickKey() && index >= kFirstJoystickHatKey && index < kFirstJoystickButtonKey;
}
bool TarnKey::IsJoystickHatUp() const {
  return IsJoystickHat() && HatDirectionOf(*this) == kHatUp;
}
bool TarnKey::IsJoystickHatRight() const {
  return IsJoystickHat() && HatDirectionOf(*this) == kHatRight;
}
bool TarnKey::IsJoystickHatDown() const {
  return IsJoystickHat() && HatDirectionOf(*this) == kHatDown;
}
bool TarnKey::IsJoystickHatLeft() const {
  return IsJoystickHat() && HatDirectionOf(*this) == kHatLeft;
}

bool TarnKey::IsJoystickButton() const {
  return IsJoystickKey() && index >= kFirstJoystickButtonKey && index < kNumJoystickKeys;
}

bool TarnKey::IsMotionKey() const {
  return IsMouseMotion() || IsJoystickAxis() || IsJoystickHat();
}

bool TarnKey::IsModifierKey() const {
  // Keyboard modifiers are the index range from left shift to right alt. The either-side shift,
  // control and alt keys are added by comparing whole keys.
  return (device == kDeviceKeyboard && index >= kKeyLeftShift.index &&
          index <= kKeyRightAlt.index) ||
         *this == kKeyEitherShift || *this == kKeyEitherControl || *this == kKeyEitherAlt;
}

bool TarnKey::IsTrackable() const {
  // Pause is excluded along with None and Any.
  return *this != kNoKey && *this != kAnyKey && *this != kKeyPause;
}

std::string TarnKey::GetName() const {
  if (device == kDeviceKeyboard) return KeyboardKeyName(index);
  if (device == kDeviceDerived) return Input::GetDerivedKeyName(index);
  // Joystick devices are numbered from 1, so device 0 gives "Joystick #1 " and the any-joystick
  // device gives "Joystick ". The suffix is then appended to this prefix.
  std::string prefix =
      device == kDeviceAnyJoystick ? std::string("Joystick ") : Format("Joystick #%d ", device + 1);
  return prefix + JoystickKeySuffix(*this);
}

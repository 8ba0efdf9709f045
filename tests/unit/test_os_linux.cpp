// The SDL-free half of the Linux platform layer, and the event pump fed with
// synthetic SDL events on SDL's dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Tarn/Os.h"
#include "Tarn/OsLinux.h"

namespace {

using os_linux::AppendAxisEvents;
using os_linux::AppendHatEvents;
using os_linux::AppendWheelEvents;

// Only the key and amount of an event, so expected lists leave out timestamps.
struct Pressed {
  TarnKey key;
  float amount;
};

std::vector<Pressed> Simplify(const std::vector<Os::KeyEvent>& events) {
  std::vector<Pressed> out;
  for (const Os::KeyEvent& e : events) out.push_back({e.key, e.press_amount});
  return out;
}

void ExpectEvents(const std::vector<Os::KeyEvent>& events, const std::vector<Pressed>& expected) {
  std::vector<Pressed> got = Simplify(events);
  // The sizes are asserted first so the loop below stays inside both vectors.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); i++) {
    EXPECT_EQ(got[i].key, expected[i].key) << "event " << i;
    EXPECT_FLOAT_EQ(got[i].amount, expected[i].amount) << "event " << i;
  }
}

TEST(OsLinuxKeys, ScancodeTable) {
  // Letters, digits and punctuation map to their own character; F13 and PrintScreen both give
  // kKeyPrintScreen; the last three scancodes have no key.
  const std::pair<SDL_Scancode, TarnKey> cases[] = {
      {SDL_SCANCODE_A, TarnKey('a')},
      {SDL_SCANCODE_Z, TarnKey('z')},
      {SDL_SCANCODE_1, TarnKey('1')},
      {SDL_SCANCODE_0, TarnKey('0')},
      {SDL_SCANCODE_APOSTROPHE, TarnKey('\'')},
      {SDL_SCANCODE_GRAVE, TarnKey('`')},
      {SDL_SCANCODE_SPACE, TarnKey(' ')},
      {SDL_SCANCODE_RETURN, kKeyEnter},
      {SDL_SCANCODE_BACKSPACE, kKeyBackspace},
      {SDL_SCANCODE_F1, kKeyF1},
      {SDL_SCANCODE_F12, kKeyF12},
      {SDL_SCANCODE_F13, kKeyPrintScreen},
      {SDL_SCANCODE_PRINTSCREEN, kKeyPrintScreen},
      {SDL_SCANCODE_DELETE, kKeyDelete},
      {SDL_SCANCODE_PAGEDOWN, kKeyPageDown},
      {SDL_SCANCODE_UP, kKeyUp},
      {SDL_SCANCODE_KP_0, kKeyPad0},
      {SDL_SCANCODE_KP_1, kKeyPad1},
      {SDL_SCANCODE_KP_9, kKeyPad9},
      {SDL_SCANCODE_KP_PERIOD, kKeyPadDecimal},
      {SDL_SCANCODE_KP_ENTER, kKeyPadEnter},
      {SDL_SCANCODE_KP_DIVIDE, kKeyPadDivide},
      {SDL_SCANCODE_CAPSLOCK, kKeyCapsLock},
      {SDL_SCANCODE_LSHIFT, kKeyLeftShift},
      {SDL_SCANCODE_RCTRL, kKeyRightControl},
      {SDL_SCANCODE_RALT, kKeyRightAlt},
      {SDL_SCANCODE_LGUI, kKeyLeftGui},
      {SDL_SCANCODE_INSERT, kKeyInsert},
      {SDL_SCANCODE_NUMLOCKCLEAR, kKeyNumLock},
      {SDL_SCANCODE_SCROLLLOCK, kKeyScrollLock},
      {SDL_SCANCODE_PAUSE, kKeyPause},
      {SDL_SCANCODE_KP_EQUALS, kKeyPadEquals},
      // Keys that the library has no key for.
      {SDL_SCANCODE_HELP, kNoKey},
      {SDL_SCANCODE_NONUSBACKSLASH, kNoKey},
      {SDL_SCANCODE_F14, kNoKey},
  };
  for (const auto& c : cases)
    EXPECT_EQ(os_linux::KeyFromScancode(c.first), c.second) << SDL_GetScancodeName(c.first);
}

TEST(OsLinuxJoystick, AxisScaleAndEvents) {
  // ScaleAxis maps -32768..32767 onto 0..255, so -1 gives 127 and 0 gives 128, and the centre
  // falls between them.
  EXPECT_EQ(os_linux::ScaleAxis(-32768), 0);
  EXPECT_EQ(os_linux::ScaleAxis(32767), 255);
  EXPECT_EQ(os_linux::ScaleAxis(-1), 127);
  EXPECT_EQ(os_linux::ScaleAxis(0), 128);

  struct Case {
    int axis, value;
    std::vector<Pressed> expected;
  };
  // Axis a owns keys 2a (above centre) and 2a + 1 (below), and one event is sent. Off centre, the
  // amount is (value - 127) / 128 above and (128 - value) / 128 below: 255 gives 1 on key 0; 126
  // gives 2/128 on key 1; on axis 5, 129 gives 2/128 on key 10 and 64 gives 0.5 on key 11. Both
  // 127 and 128 are centre and release both keys.
  const Case cases[] = {
      {0, 0, {{TarnKey(1, 2), 1}}},
      {0, 255, {{TarnKey(0, 2), 1}}},
      {0, 128, {{TarnKey(1, 2), 0}, {TarnKey(0, 2), 0}}},
      {0, 127, {{TarnKey(1, 2), 0}, {TarnKey(0, 2), 0}}},
      {0, 126, {{TarnKey(1, 2), 1 - 126 / 128.0f}}},
      {5, 129, {{TarnKey(10, 2), 2 / 128.0f}}},
      {5, 64, {{TarnKey(11, 2), 0.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "axis " << c.axis << " value " << c.value);
    std::vector<Os::KeyEvent> events;
    AppendAxisEvents(2, c.axis, c.value, Os::KeyEvent(), &events);
    ExpectEvents(events, c.expected);
  }
}

TEST(OsLinuxJoystick, HatButtonsAndWheel) {
  std::vector<Os::KeyEvent> events;
  // Hat 0 of a slot owns keys 12 to 15, and each call reports all four; RIGHTUP presses 12 and 13
  // and releases 14 and 15.
  AppendHatEvents(1, SDL_HAT_RIGHTUP, Os::KeyEvent(), &events);
  ExpectEvents(
      events, {{TarnKey(12, 1), 1}, {TarnKey(13, 1), 1}, {TarnKey(14, 1), 0}, {TarnKey(15, 1), 0}});
  events.clear();
  // A centred hat releases all four keys.
  AppendHatEvents(0, SDL_HAT_CENTERED, Os::KeyEvent(), &events);
  ExpectEvents(
      events, {{TarnKey(12, 0), 0}, {TarnKey(13, 0), 0}, {TarnKey(14, 0), 0}, {TarnKey(15, 0), 0}});

  // Button keys start at 28, so button 31 is key 59; button 32 is past the last key and gives
  // kNoKey.
  EXPECT_EQ(os_linux::JoystickButtonKey(3, 0), TarnKey(28, 3));
  EXPECT_EQ(os_linux::JoystickButtonKey(3, 31), TarnKey(59, 3));
  EXPECT_EQ(os_linux::JoystickButtonKey(3, 32), kNoKey);

  events.clear();
  // Each scroll is a press of its size followed by a release; a negative amount goes to wheel-down
  // with its size, so -1.5 gives down 1.5 then 0.
  AppendWheelEvents(2, Os::KeyEvent(), &events);
  AppendWheelEvents(-1.5f, Os::KeyEvent(), &events);
  ExpectEvents(
      events,
      {{kMouseWheelUp, 2}, {kMouseWheelUp, 0}, {kMouseWheelDown, 1.5f}, {kMouseWheelDown, 0}});
}

TEST(OsLinuxPad, ButtonsAndAxesInThePadLayout) {
  // Pad buttons use the same offset of 28 with the pad layout's own index, and INVALID and MAX
  // have no key.
  EXPECT_EQ(os_linux::PadButtonKey(1, SDL_CONTROLLER_BUTTON_A), TarnKey(28 + kPadA, 1));
  EXPECT_EQ(os_linux::PadButtonKey(0, SDL_CONTROLLER_BUTTON_START), TarnKey(28 + kPadStart, 0));
  EXPECT_EQ(os_linux::PadButtonKey(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
            TarnKey(28 + kPadDpadLeft, 0));
  EXPECT_EQ(os_linux::PadButtonKey(0, SDL_CONTROLLER_BUTTON_TOUCHPAD),
            TarnKey(28 + kPadTouchpad, 0));
  EXPECT_EQ(os_linux::PadButtonKey(0, SDL_CONTROLLER_BUTTON_INVALID), kNoKey);
  EXPECT_EQ(os_linux::PadButtonKey(0, SDL_CONTROLLER_BUTTON_MAX), kNoKey);

  // Every move releases the side the stick is not on, so a stick that jumps
  // across the centre leaves nothing down behind it.
  struct Case {
    int sdl_axis, value;
    std::vector<Pressed> expected;
  };
  // Full-scale values give 1, and -16384 on LEFTY gives 16384/32767 on key 3, so pad axes divide
  // by 32767; the release of the other side comes before the press. INVALID and MAX give no
  // events.
  const Case cases[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, {{TarnKey(1, 2), 0}, {TarnKey(0, 2), 1}}},
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, {{TarnKey(0, 2), 0}, {TarnKey(1, 2), 1}}},
      {SDL_CONTROLLER_AXIS_LEFTY, -16384, {{TarnKey(2, 2), 0}, {TarnKey(3, 2), 16384 / 32767.0f}}},
      {SDL_CONTROLLER_AXIS_RIGHTY, 0, {{TarnKey(7, 2), 0}, {TarnKey(6, 2), 0}}},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, {{TarnKey(11, 2), 0}, {TarnKey(10, 2), 1}}},
      {SDL_CONTROLLER_AXIS_INVALID, 100, {}},
      {SDL_CONTROLLER_AXIS_MAX, 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "axis " << c.sdl_axis << " value " << c.value);
    std::vector<Os::KeyEvent> events;
    os_linux::AppendPadAxisEvents(2, c.sdl_axis, c.value, Os::KeyEvent(), &events);
    ExpectEvents(events, c.expected);
  }

  std::vector<Os::KeyEvent> events;
  // One release for every key of slot 3, in key order from 0 to kNumJoystickKeys - 1.
  os_linux::AppendSlotReleaseEvents(3, Os::KeyEvent(), &events);
  ASSERT_EQ(events.size(), size_t(kNumJoystickKeys));
  for (int i = 0; i < kNumJoystickKeys; i++) {
    EXPECT_EQ(events[i].key, TarnKey(i, 3));
    EXPECT_EQ(events[i].press_amount, 0);
  }
}

TEST(OsLinuxJoystick, SlotsStayPutWhenAJoystickLeaves) {
  // Attach returns the lowest free slot, and Detach returns the freed slot or -1 for an id not
  // attached. Joystick 9 keeps slot 1 after 7 leaves, 12 reuses slot 0 and 13 takes slot 2.
  os_linux::JoystickSlots slots;
  EXPECT_EQ(slots.Attach(7), 0);
  EXPECT_EQ(slots.Attach(9), 1);
  EXPECT_EQ(slots.Detach(7), 0);
  EXPECT_EQ(slots.Detach(7), -1);
  EXPECT_EQ(slots.GetNumOccupied(), 1);
  EXPECT_EQ(slots.Find(9), 1);
  EXPECT_EQ(slots.Find(7), -1);
  EXPECT_EQ(slots.Attach(12), 0);
  EXPECT_EQ(slots.Attach(13), 2);
  EXPECT_EQ(slots.GetNumOccupied(), 3);
}

TEST(OsLinuxEvents, SortIsStableByTime) {
  std::vector<Os::KeyEvent> events;
  // Each event's amount is its original index; a stable sort by time keeps 1 before 3 at time 3
  // and 0 before 2 at time 5, giving 4, 1, 3, 0, 2.
  const int times[] = {5, 3, 5, 3, 1};
  for (int i = 0; i < 5; i++) {
    Os::KeyEvent e(TarnKey('a'), static_cast<float>(i));
    e.timestamp = times[i];
    events.push_back(e);
  }
  os_linux::SortByTime(&events);
  const float order[] = {4, 1, 3, 0, 2};
  for (int i = 0; i < 5; i++) EXPECT_EQ(events[i].press_amount, order[i]);
}

class OsPump : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The dummy driver is set before Os::Init so SDL needs no display; init and shutdown run once
    // for each test suite, not for each test.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Os::Init();
  }
  static void TearDownTestSuite() { Os::ShutDown(); }

  static void PushKey(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0) {
    SDL_Event e = {};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    // A nonzero repeat marks a key repeat, which the pump drops.
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    // An ASSERT in a void helper leaves only the helper when it fails, not the test.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  static void PushWheel(int y, Uint32 direction) {
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    // Both the integer and the precise y are set to the same value, so either field gives the same
    // amount.
    e.wheel.preciseY = static_cast<float>(y);
    e.wheel.direction = direction;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
};

TEST_F(OsPump, NoPendingEventsGiveOneStateEvent) {
  // With nothing queued, a pump still ends with one state event: kNoKey, amount 0, stamped no
  // later than now.
  Os::Think();
  std::vector<Os::KeyEvent> events = Os::GetInputEvents(nullptr);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, kNoKey);
  EXPECT_EQ(events[0].press_amount, 0);
  EXPECT_LE(events[0].timestamp, Os::GetTime());
}

TEST_F(OsPump, TranslatesKeysAndWheelAndDropsRepeats) {
  const int before = Os::GetTime();
  // In the expected result the repeated A and the HELP key are gone, and the flipped wheel step of
  // 1 comes out as wheel-down 1.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, 1);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_HELP);
  PushWheel(2, SDL_MOUSEWHEEL_NORMAL);
  PushWheel(1, SDL_MOUSEWHEEL_FLIPPED);
  PushKey(SDL_KEYUP, SDL_SCANCODE_A);
  // The 2 ms sleep puts the state event's stamp at least 2 ms after before.
  Os::Sleep(2);
  Os::Think();
  std::vector<Os::KeyEvent> events = Os::GetInputEvents(nullptr);
  ExpectEvents(events, {{TarnKey('a'), 1},
                        {kMouseWheelUp, 2},
                        {kMouseWheelUp, 0},
                        {kMouseWheelDown, 1},
                        {kMouseWheelDown, 0},
                        {TarnKey('a'), 0},
                        {kNoKey, 0}});
  // Every stamp is on the GetTime clock, no later than the pump's state event.
  for (const Os::KeyEvent& e : events) {
    // One millisecond of slack below before is allowed for the events' stamps.
    EXPECT_GE(e.timestamp, before - 1);
    EXPECT_LE(e.timestamp, events.back().timestamp);
  }
  EXPECT_GE(events.back().timestamp, before + 2);
  // The first read took the pending events, so reading again before another Think gives only a
  // state event.
  EXPECT_EQ(Os::GetInputEvents(nullptr).size(), 1u);
}

// Many events within the same milliseconds come out in the order they arrived.
TEST_F(OsPump, ArrivalOrderSurvivesTheConversionOfStamps) {
  const SDL_Scancode keys[] = {SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C};
  std::vector<Pressed> expected;
  // The 300 events cycle through a, b and c in blocks of three that alternate between down and up,
  // and all are queued before a single Think.
  for (int i = 0; i < 300; i++) {
    const bool down = (i / 3) % 2 == 0;
    PushKey(down ? SDL_KEYDOWN : SDL_KEYUP, keys[i % 3]);
    expected.push_back({TarnKey('a' + i % 3), down ? 1.0f : 0.0f});
  }
  expected.push_back({kNoKey, 0});
  Os::Think();
  ExpectEvents(Os::GetInputEvents(nullptr), expected);
}

TEST_F(OsPump, JoystickEventsForUnknownDevicesAreIgnored) {
  SDL_Event e = {};
  e.type = SDL_JOYBUTTONDOWN;
  // No joystick with instance id 4242 is attached, so the button press gives no event and counts
  // no joystick.
  e.jbutton.which = 4242;
  e.jbutton.button = 1;
  e.jbutton.state = SDL_PRESSED;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Os::Think();
  EXPECT_EQ(Os::GetInputEvents(nullptr).size(), 1u);
  EXPECT_EQ(Os::GetNumJoysticks(nullptr), 0);
}

// SDL's virtual joysticks: a game controller with the standard elements is a
// pad, with SDL's mapping for it; any other joystick stays plain.
class OsVirtualJoystick : public OsPump {
 protected:
  // Attaches a joystick and pumps until the platform has its slot.
  int attach(SDL_JoystickType type, int axes, int buttons, int hats) {
    // Think lets the platform see the new device, and events() then drains what the connection
    // produced, so a test sees only later changes. The first connected slot is returned, or -1
    // with a failure when none is found.
    device_ = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
    EXPECT_GE(device_, 0) << SDL_GetError();
    Os::Think();
    joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_));
    EXPECT_NE(joystick_, nullptr);
    events();
    for (int slot = 0; slot < Os::GetNumJoystickSlots(); slot++)
      if (Os::IsJoystickConnected(slot)) return slot;
    ADD_FAILURE() << "no slot";
    return -1;
  }
  void detach() {
    ASSERT_EQ(SDL_JoystickDetachVirtual(device_), 0) << SDL_GetError();
    joystick_ = nullptr;
  }
  // The events of one pump, without the state event.
  std::vector<Pressed> events() {
    Os::Think();
    std::vector<Pressed> pressed = Simplify(Os::GetInputEvents(nullptr));
    // The state event is always the last one in the pump tests above, so pop_back removes it.
    pressed.pop_back();
    return pressed;
  }
  // Whether the events hold the key with the amount.
  static bool has(const std::vector<Pressed>& events, TarnKey key, float amount) {
    return std::any_of(events.begin(), events.end(),
                       [&](const Pressed& p) { return p.key == key && p.amount == amount; });
  }

  int device_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

TEST_F(OsVirtualJoystick, APadReportsInThePadLayoutAndLeavesWithItsKeysReleased) {
  // Giving the joystick every standard axis and button lets SDL treat it as a game controller.
  const int slot = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                          SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_EQ(slot, 0);
  EXPECT_TRUE(Os::IsJoystickPad(slot));
  EXPECT_FALSE(Os::GetJoystickName(slot).empty());
  EXPECT_EQ(Os::GetNumJoysticks(nullptr), 1);

  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_START, 1);
  SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, -16384);
  // Only the pad's own events: its joystick events do not come twice.
  std::vector<Pressed> got = events();
  EXPECT_EQ(got.size(), 3u);
  EXPECT_TRUE(has(got, TarnKey(JoystickButtonIndex(kPadStart), slot), 1));
  EXPECT_TRUE(has(got, TarnKey(JoystickAxisIndex(kPadLeftY, false), slot), 16384 / 32767.0f));

  // Detaching releases every key of the slot, which frees the slot and clears its name.
  detach();
  got = events();
  EXPECT_TRUE(has(got, TarnKey(JoystickButtonIndex(kPadStart), slot), 0));
  EXPECT_TRUE(has(got, TarnKey(JoystickAxisIndex(kPadLeftY, false), slot), 0));
  EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](const Pressed& p) { return p.amount == 0; }));
  EXPECT_FALSE(Os::IsJoystickConnected(slot));
  EXPECT_EQ(Os::GetJoystickName(slot), "");
  EXPECT_EQ(Os::GetNumJoysticks(nullptr), 0);
}

TEST_F(OsVirtualJoystick, AJoystickWithoutAPadMappingStaysPlain) {
  // A flight stick with 2 axes, 4 buttons and 1 hat is not a pad, so its button and hat use the
  // plain joystick indices.
  const int slot = attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 4, 1);
  ASSERT_GE(slot, 0);
  EXPECT_FALSE(Os::IsJoystickPad(slot));
  SDL_JoystickSetVirtualButton(joystick_, 1, 1);
  SDL_JoystickSetVirtualHat(joystick_, 0, SDL_HAT_UP);
  std::vector<Pressed> got = events();
  EXPECT_TRUE(has(got, TarnKey(JoystickButtonIndex(1), slot), 1));
  EXPECT_TRUE(has(got, TarnKey(JoystickHatIndex(0, kHatUp), slot), 1));
  detach();
  got = events();
  EXPECT_TRUE(has(got, TarnKey(JoystickButtonIndex(1), slot), 0));
  EXPECT_TRUE(has(got, TarnKey(JoystickHatIndex(0, kHatUp), slot), 0));
}

TEST(OsClock, MillisecondsFollowMicroseconds) {
  // The microsecond clock is read first, so the later millisecond reading is at least micro /
  // 1000.
  const int64_t micro = Os::GetTimeMicro();
  const int milli = Os::GetTime();
  EXPECT_GE(milli, micro / 1000);
  // A 3 ms sleep must move the microsecond clock on by at least 3000.
  Os::Sleep(3);
  EXPECT_GE(Os::GetTimeMicro() - micro, 3000);
}

}  // namespace

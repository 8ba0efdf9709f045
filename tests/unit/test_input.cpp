// The input logic, fed with raw events at chosen times: no platform, no sleeping.
#include <gtest/gtest.h>

#include <sstream>

#include "Tarn/Input.h"
#include "Tarn/TarnWindow.h"

namespace {

// Derived keys are static state of Input shared by every test, so they are set up only when none
// exist. ProgramDefinedDerivedKeys expects ClearDerivedKeys to leave kNumBasicDerivedKeys of them,
// so later tests skip this setup.
void initDerivedKeysOnce() {
  if (Input::GetNumDerivedKeys() == 0) Input::InitDerivedKeys();
}

// Amount 1 presses and 0 releases; the tests also pass wheel counts above 1 and fractional
// joystick axis values.
Os::KeyEvent raw(int time, TarnKey key, float amount) {
  Os::KeyEvent e(key, amount);
  e.timestamp = time;
  return e;
}

// A kNoKey event with amount 0 closes a frame. Its timestamp is the time up to which ticks run,
// and its cursor and lock fields carry the state at frame end.
Os::KeyEvent stateEvent(int time) {
  return raw(time, kNoKey, 0);
}

std::string keyName(TarnKey key) {
  if (key.device == kDeviceDerived) return Input::GetDerivedKeyName(key.index);
  return key.GetName();
}

// The array is indexed by the enum value, so it follows the order of KeyEvent::Type, and a type
// outside 0 to 4 has no entry.
const char* typeName(KeyEvent::Type type) {
  static const char* names[] = {"nothing", "release", "press", "repeat", "double"};
  return names[type];
}

// Records every key event as "<ms> <type> <key>+<key>...", where <ms> is ten
// times the number of 10-ms ticks completed before the event. The tick that
// ends at 500 ms starts at 490, so a repeat due at 500 ms is stamped 490.
class Recorder : public KeyListener {
 public:
  // Listening starts in the constructor, so the recorder hears everything from the first Replay on
  // the given input.
  explicit Recorder(Input* input) { BeginKeyListening(input); }
  void OnKeyEvent(const KeyEvent& event) override {
    // Events of type Nothing are the ticks: they carry no keys and only advance the clock that
    // stamps later lines.
    if (event.GetType() == KeyEvent::Nothing) {
      EXPECT_TRUE(event.GetKeys().empty());
      ticks++;
      return;
    }
    std::ostringstream line;
    // The stamp is the tick count, not the event's timestamp: after 49 ticks an event reads 490,
    // whatever its own time.
    line << ticks * 10 << " " << typeName(event.GetType()) << " ";
    // The raw key comes first, then any derived keys it drives, as in "Tab+Gui select next".
    for (size_t i = 0; i < event.GetKeys().size(); i++)
      line << (i ? "+" : "") << keyName(event.GetKeys()[i]);
    lines.push_back(line.str());
  }
  int ticks = 0;
  std::vector<std::string> lines;
};

// recorder_ is declared after window_, so it is built once the window's input exists and is
// listening before any replay in the test.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { initDerivedKeysOnce(); }

  // Replays the events as one frame ending at end_time, or split into frames
  // of frame_ms, each ending with the pump's state event.
  void play(const std::vector<Os::KeyEvent>& events, int end_time, int frame_ms = 0) {
    if (frame_ms == 0) {
      std::vector<Os::KeyEvent> frame = events;
      frame.push_back(stateEvent(end_time));
      input().Replay(false, frame, 0, 0);
      return;
    }
    size_t next = 0;
    // Frames end at frame_ms, 2 * frame_ms and so on, and the last one is clamped to end_time. For
    // end_time 40 and frame_ms 16 they end at 16, 32 and 40.
    for (int t = frame_ms; t < end_time + frame_ms; t += frame_ms) {
      int frame_end = std::min(t, end_time);
      std::vector<Os::KeyEvent> frame;
      // Events must be sorted by timestamp. Each one goes to the first frame ending at or after
      // it, so an event exactly at a frame's end belongs to that frame.
      while (next < events.size() && events[next].timestamp <= frame_end)
        frame.push_back(events[next++]);
      frame.push_back(stateEvent(frame_end));
      input().Replay(false, frame, 0, 0);
    }
  }

  Input& input() { return *window_.GetInput(); }

  TarnWindow window_;
  Recorder recorder_{window_.GetInput()};
};

struct EventCase {
  const char* name;
  std::vector<Os::KeyEvent> events;
  int end_time;
  std::vector<std::string> expected;
};

const TarnKey kA('a');

// Expected times are tick stamps. A held A first repeats in the tick from 490, then every 60 ms. A
// press 150 ms after the previous one is a double, but 200 ms is not. Wheel notches at 0 and 100
// release at 250, which is stamped 240. Releasing one shift while the other is held sends no
// Shift.
std::vector<EventCase> eventCases() {
  return {
      {"press and release within one frame",
       {raw(0, kA, 1), raw(5, kA, 0)},
       16,
       {"0 press A", "10 release A"}},
      {"a held key repeats after 500 ms, then every 60 ms",
       {raw(0, kA, 1), raw(700, kA, 0)},
       710,
       {"0 press A", "490 repeat A", "550 repeat A", "610 repeat A", "670 repeat A",
        "700 release A"}},
      {"a second press within 200 ms is a double press, the third a press again",
       {raw(0, kA, 1), raw(50, kA, 0), raw(150, kA, 1), raw(160, kA, 0), raw(300, kA, 1),
        raw(310, kA, 0)},
       320,
       {"0 press A", "50 release A", "150 double A", "160 release A", "300 press A",
        "310 release A"}},
      {"a press 200 ms after the last is not a double press",
       {raw(0, kA, 1), raw(50, kA, 0), raw(200, kA, 1), raw(210, kA, 0)},
       220,
       {"0 press A", "50 release A", "200 press A", "210 release A"}},
      {"wheel notches press, repeat, and release 150 ms after the last",
       {raw(0, kMouseWheelUp, 1), raw(0, kMouseWheelUp, 0), raw(100, kMouseWheelUp, 2),
        raw(100, kMouseWheelUp, 0)},
       400,
       {"0 press Mouse wheel up+Gui scroll up", "100 repeat Mouse wheel up+Gui scroll up",
        "240 release Mouse wheel up+Gui scroll up"}},
      {"shift and tab select the previous frame",
       {raw(0, kKeyLeftShift, 1), raw(20, kKeyTab, 1), raw(30, kKeyTab, 0),
        raw(40, kKeyLeftShift, 0)},
       50,
       {"0 press Left shift+Shift", "20 press Tab+Gui select prev",
        "30 release Tab+Gui select prev", "40 release Left shift+Shift"}},
      {"tab alone selects the next frame",
       {raw(0, kKeyTab, 1), raw(10, kKeyTab, 0)},
       20,
       {"0 press Tab+Gui select next", "10 release Tab+Gui select next"}},
      {"alt and tab select nothing",
       {raw(0, kKeyRightAlt, 1), raw(20, kKeyTab, 1)},
       30,
       {"0 press Right alt+Alt", "20 press Tab"}},
      {"enter keys confirm, escape cancels, mouse buttons click",
       {raw(0, kKeyPadEnter, 1), raw(10, kKeyEscape, 1), raw(20, kMouseLButton, 1),
        raw(30, kMouseRButton, 1)},
       40,
       {"0 press Key pad enter+Gui confirm", "10 press Escape+Gui cancel",
        "20 press Left mouse button+Gui primary click",
        "30 press Right mouse button+Gui secondary click"}},
      {"either-shift stays down while one shift is held",
       {raw(0, kKeyLeftShift, 1), raw(10, kKeyRightShift, 1), raw(20, kKeyLeftShift, 0),
        raw(30, kKeyRightShift, 0)},
       40,
       {"0 press Left shift+Shift", "10 press Right shift+Shift", "20 release Left shift",
        "30 release Right shift+Shift"}},
  };
}

// Each case runs in a fresh window three times: in one frame, in 16 ms frames, and in 7 ms frames
// whose ends fall between tick boundaries. The lines and the tick count must not depend on how
// time is split into frames.
TEST_F(InputTest, EventSequencesGiveTheSameKeyEventsInOneFrameOrMany) {
  for (const EventCase& c : eventCases()) {
    for (int frame_ms : {0, 16, 7}) {
      TarnWindow window;
      Recorder recorder(window.GetInput());
      std::vector<Os::KeyEvent> events = c.events;
      // Times are relative to a start far from zero, as after a long run.
      const int base = 123450;
      for (Os::KeyEvent& e : events) e.timestamp += base;
      // A frame holding only a state event at base sets the start; the tick count checked below is
      // counted from here.
      window.GetInput()->Replay(false, {stateEvent(base)}, 0, 0);
      if (frame_ms == 0) {
        events.push_back(stateEvent(base + c.end_time));
        window.GetInput()->Replay(false, events, 0, 0);
      } else {
        size_t next = 0;
        for (int t = base + frame_ms; t < base + c.end_time + frame_ms; t += frame_ms) {
          int frame_end = std::min(t, base + c.end_time);
          std::vector<Os::KeyEvent> frame;
          while (next < events.size() && events[next].timestamp <= frame_end)
            frame.push_back(events[next++]);
          frame.push_back(stateEvent(frame_end));
          window.GetInput()->Replay(false, frame, 0, 0);
        }
      }
      EXPECT_EQ(recorder.lines, c.expected) << c.name << ", frames of " << frame_ms << " ms";
      // There is one tick per 10 ms boundary from base up to the end. For end_time 16, the
      // boundaries base and base + 10 give (16 + 9) / 10 = 2.
      EXPECT_EQ(recorder.ticks, (c.end_time + 9) / 10) << c.name << ", frames of " << frame_ms;
    }
  }
}

// A key pressed and released inside one frame is not down when the frame ends. Every per-frame
// query still reports it, and GetKeyPress returns it with all flags false.
TEST_F(InputTest, FrameFlagsOfAKeyPressedAndReleasedWithinTheFrame) {
  play({raw(0, kA, 1), raw(5, kA, 0)}, 16);
  EXPECT_FALSE(input().IsKeyDown(kA));
  EXPECT_TRUE(input().IsKeyDownFrame(kA));
  EXPECT_TRUE(input().IsKeyPressedFrame(kA));
  EXPECT_TRUE(input().IsKeyPressedNoRepeatFrame(kA));
  EXPECT_TRUE(input().IsKeyReleasedFrame(kA));
  EXPECT_EQ(input().GetDownKeysFrame(), std::vector<TarnKey>{kA});
  EXPECT_EQ(input().GetPressedKeysFrame(), std::vector<TarnKey>{kA});
  EXPECT_EQ(input().GetKeyPress(false, false, false), kA);

  // The next frame, even an empty one, starts the per-frame record afresh.
  play({}, 32);
  EXPECT_FALSE(input().IsKeyDownFrame(kA));
  EXPECT_FALSE(input().IsKeyPressedFrame(kA));
  EXPECT_TRUE(input().GetDownKeysFrame().empty());
  EXPECT_EQ(input().GetKeyPress(true, true, true), kNoKey);
}

// The first frame runs the ticks from 0 and 10. The second runs those from 20 to 490, and so
// includes the repeat. The repeat counts as a press in the frame, but not as a press without
// repeat.
TEST_F(InputTest, RepeatsCountAsPressesButNotAsPressesWithoutRepeat) {
  play({raw(0, kA, 1)}, 16);
  play({}, 496);  // the repeat due at 500 ms runs in the tick from 490
  EXPECT_TRUE(input().IsKeyPressedFrame(kA));
  EXPECT_FALSE(input().IsKeyPressedNoRepeatFrame(kA));
  EXPECT_EQ(recorder_.lines.back(), "490 repeat A");
}

// With every flag false, only F12 qualifies. Turning on the second, first or third flag admits
// shift, the left button or the wheel. Each of these is returned ahead of F12, which was pressed
// later.
TEST_F(InputTest, GetKeyPressSkipsWhatTheCallerDoesNotAccept) {
  play({raw(0, kKeyLeftShift, 1), raw(1, kMouseLButton, 1), raw(2, kMouseWheelDown, 1),
        raw(3, kKeyF12, 1)},
       16);
  EXPECT_EQ(input().GetKeyPress(false, false, false), kKeyF12);
  EXPECT_EQ(input().GetKeyPress(false, true, false), kKeyLeftShift);
  EXPECT_EQ(input().GetKeyPress(true, false, false), kMouseLButton);
  EXPECT_EQ(input().GetKeyPress(false, false, true), kMouseWheelDown);
}

TEST_F(InputTest, LosingFocusReleasesEveryKeyAndSendsNothingElse) {
  play({raw(0, kA, 1), raw(0, kKeyLeftShift, 1)}, 16);
  recorder_.lines.clear();
  int ticks_before = recorder_.ticks;
  // With the first argument true, every held key is released and the Enter press is dropped. No
  // ticks run up to 5000. The releases read 20 because two ticks ran in the first frame.
  input().Replay(true, {raw(20, kKeyEnter, 1), stateEvent(5000)}, 0, 0);
  EXPECT_EQ(recorder_.lines,
            (std::vector<std::string>{"20 release A", "20 release Left shift+Shift"}));
  EXPECT_EQ(recorder_.ticks, ticks_before);
  EXPECT_FALSE(input().IsKeyDown(kA));
  EXPECT_FALSE(input().IsKeyDown(kKeyEnter));

  // Back in focus, the replay resumes from the last state event instead of
  // running the unfocused gap tick by tick.
  play({}, 5016);
  // Only the boundaries 5000 and 5010 lie between 5000 and 5016, which gives two ticks.
  EXPECT_EQ(recorder_.ticks, ticks_before + 2);
}

TEST_F(InputTest, ALongFrameAfterAnEmptyOneRunsOneTickPer10MsBoundary) {
  play({}, 1000);
  int before = recorder_.ticks;
  // A frame ending when the last one ended crosses no boundary.
  play({}, 1000);
  EXPECT_EQ(recorder_.ticks, before);
  play({}, 1035);  // boundaries 1000, 1010, 1020, 1030
  EXPECT_EQ(recorder_.ticks, before + 4);
  play({}, 1035);
  play({}, 1070);  // boundaries 1040, 1050, 1060
  EXPECT_EQ(recorder_.ticks, before + 7);
}

// The move goes 10 right and 5 up (dy -5). The cursor at 150, 250, offset by the last two Replay
// arguments 100 and 200, reads 50, 50. Both motion amounts come out at 0.3 times the distance.
TEST_F(InputTest, MouseMotionKeysAndCursor) {
  Os::KeyEvent move = raw(0, kNoKey, 0);
  move.mouse_dx = 10;
  move.mouse_dy = -5;
  Os::KeyEvent end = stateEvent(10);
  end.cursor_x = 150;
  end.cursor_y = 250;
  input().Replay(false, {move, end}, 100, 200);
  EXPECT_EQ(input().GetMouseX(), 50);
  EXPECT_EQ(input().GetMouseY(), 50);
  EXPECT_FLOAT_EQ(input().GetKeyPressAmount(kMouseRight), 3.0f);
  EXPECT_FLOAT_EQ(input().GetKeyPressAmount(kMouseUp), 1.5f);
  EXPECT_TRUE(input().IsKeyDown(kMouseRight));
  EXPECT_FALSE(input().IsKeyDown(kMouseLeft));
  // Motion keys stay down for 100 ms after the motion stops.
  play({}, 100);
  EXPECT_TRUE(input().IsKeyDown(kMouseRight));
  // The motion was at time 0, so the key is still down in the frame ending at 100 and up in the
  // one ending at 130.
  play({}, 130);
  EXPECT_FALSE(input().IsKeyDown(kMouseRight));
}

// TarnKey(0, 1) is index 0 on the second joystick. A value of 0.2 stays in the dead zone. A value
// of 0.6 gives amount 0.5 and also presses the any-joystick key of that index.
TEST_F(InputTest, JoystickAxesHaveADeadZoneAndFeedTheAnyJoystickKeys) {
  ASSERT_TRUE(input().SetNumJoysticks(2));
  TarnKey axis_right(0, 1);
  play({raw(0, axis_right, 0.2f)}, 16);
  EXPECT_FALSE(input().IsKeyDown(axis_right));
  play({raw(20, axis_right, 0.6f)}, 32);
  EXPECT_FLOAT_EQ(input().GetKeyPressAmount(axis_right), 0.5f);
  EXPECT_TRUE(input().IsKeyDown(TarnKey(0, kDeviceAnyJoystick)));
  EXPECT_EQ(recorder_.lines.back(), "20 press Joystick #2 right+Joystick right");

  // A joystick that arrives later gets its trackers on its first event.
  TarnKey button(28, 3);
  play({raw(40, button, 1)}, 48);
  // The button on device 3 raises the joystick count from 2 to 4. Device 4 still has no key state.
  EXPECT_EQ(input().GetNumJoysticks(), 4);
  EXPECT_TRUE(input().IsKeyDown(button));
  EXPECT_TRUE(input().IsKeyDown(TarnKey(28, kDeviceAnyJoystick)));
  EXPECT_EQ(input().GetKeyState(TarnKey(0, 4)), nullptr);
  EXPECT_FALSE(input().IsKeyDown(TarnKey(0, 4)));
}

// The positive and negative keys of an axis combine into one signed value, so left at 0.6 reads
// -0.5. The any-joystick value stays 1 with two pads at 1 rather than adding them. A missing pad
// reads 0.
TEST_F(InputTest, JoystickAxisValuesAreBothKeysPastTheDeadZone) {
  input().SetNumJoysticks(2);
  const TarnKey right(JoystickAxisIndex(kPadLeftX, true), 0),
      left(JoystickAxisIndex(kPadLeftX, false), 0), other_right(right.index, 1);
  play({raw(100, left, 0.6f)}, 116);
  EXPECT_FLOAT_EQ(input().GetJoystickAxis(0, kPadLeftX), -0.5f);
  EXPECT_FLOAT_EQ(input().GetJoystickAxis(kDeviceAnyJoystick, kPadLeftX), -0.5f);
  play({raw(120, left, 0), raw(121, right, 1), raw(122, other_right, 1)}, 132);
  EXPECT_FLOAT_EQ(input().GetJoystickAxis(0, kPadLeftX), 1);
  EXPECT_FLOAT_EQ(input().GetJoystickAxis(kDeviceAnyJoystick, kPadLeftX), 1) << "two pads at 1";
  EXPECT_FLOAT_EQ(input().GetJoystickAxis(0, kPadLeftY), 0);
  EXPECT_FLOAT_EQ(input().GetJoystickAxis(5, kPadLeftX), 0) << "a pad that is not there";
  play({raw(140, right, 0.1f), raw(141, other_right, 0)}, 148);
  EXPECT_FLOAT_EQ(input().GetJoystickAxis(kDeviceAnyJoystick, kPadLeftX), 0) << "dead zone";
}

// Keys are held from t, the lock states are set at t + 10, and the keys are released at t + 10
// with the frame ending at t + 20, so times keep rising. Shift inverts caps lock for letters only.
// Control, alt, F keys, mouse buttons and keypad digits without num lock give 0.
TEST_F(InputTest, AsciiValues) {
  struct Case {
    std::vector<TarnKey> held;
    bool caps, num;
    TarnKey key;
    char expected;
  };
  const std::vector<Case> cases = {
      {{}, false, false, kA, 'a'},
      {{kKeyLeftShift}, false, false, kA, 'A'},
      {{}, true, false, kA, 'A'},
      {{kKeyRightShift}, true, false, kA, 'a'},
      {{kKeyLeftShift}, true, false, TarnKey('1'), '!'},
      {{kKeyLeftShift}, false, false, TarnKey('2'), '@'},
      {{kKeyLeftShift}, false, false, TarnKey('\\'), '|'},
      {{kKeyLeftShift}, false, false, TarnKey('`'), '`'},
      {{}, false, false, TarnKey('/'), '/'},
      {{}, false, false, kKeyPad5, 0},
      {{}, false, true, kKeyPad5, '5'},
      {{}, false, false, kKeyPadEnter, 13},
      {{}, false, false, kKeyBackspace, 8},
      {{kKeyLeftControl}, false, false, kA, 0},
      {{kKeyRightAlt}, false, false, TarnKey('1'), 0},
      {{}, false, false, kKeyF1, 0},
      {{}, false, false, kMouseLButton, 0},
  };
  int t = 0;
  for (const Case& c : cases) {
    std::vector<Os::KeyEvent> frame;
    for (TarnKey key : c.held) frame.push_back(raw(t, key, 1));
    Os::KeyEvent end = stateEvent(t + 10);
    end.is_caps_lock_set = c.caps;
    end.is_num_lock_set = c.num;
    frame.push_back(end);
    input().Replay(false, frame, 0, 0);
    EXPECT_EQ(input().GetAsciiValue(c.key), c.expected) << c.key.GetName();
    std::vector<Os::KeyEvent> release;
    for (TarnKey key : c.held) release.push_back(raw(t + 10, key, 0));
    release.push_back(stateEvent(t + 20));
    input().Replay(false, release, 0, 0);
    t += 20;
  }
}

// Listeners are called in the order they began listening. The quitter stops inside its call for
// the press. The logger still hears that press and the release.
TEST_F(InputTest, ListenersHearEveryEventInOrderAndMayStopWhileCalled) {
  struct Quitter : KeyListener {
    std::vector<std::string>* log;
    void OnKeyEvent(const KeyEvent& event) override {
      if (event.GetType() == KeyEvent::Nothing) return;
      log->push_back("quitter");
      StopKeyListening();
    }
  };
  struct Logger : KeyListener {
    std::vector<std::string>* log;
    void OnKeyEvent(const KeyEvent& event) override {
      if (event.GetType() != KeyEvent::Nothing) log->push_back("logger");
    }
  };
  std::vector<std::string> log;
  Quitter quitter;
  quitter.log = &log;
  Logger logger;
  logger.log = &log;
  quitter.BeginKeyListening(&input());
  logger.BeginKeyListening(&input());
  play({raw(0, kA, 1), raw(5, kA, 0)}, 16);
  EXPECT_EQ(log, (std::vector<std::string>{"quitter", "logger", "logger"}));
  EXPECT_FALSE(quitter.IsKeyListening());
  EXPECT_TRUE(logger.IsKeyListening());
}

// The window is destroyed while the listener is registered, and the listener then reports that it
// no longer listens.
TEST_F(InputTest, ListenerOutlivingTheInputManager) {
  struct Silent : KeyListener {
    void OnKeyEvent(const KeyEvent&) override {}
  } listener;
  {
    TarnWindow window;
    listener.BeginKeyListening(window.GetInput());
  }
  EXPECT_FALSE(listener.IsKeyListening());
}

// Save needs either control with s, so s alone at 10 does nothing. The s pressed at 30, with
// control held, holds Save. Then k at 40 holds Chord, whose modifier is itself derived.
TEST_F(InputTest, ProgramDefinedDerivedKeys) {
  TarnKey save = Input::AllocateDerivedKey("Save");
  Input::BindDerivedKey(save, TarnKey('s'), kKeyEitherControl, true);
  TarnKey chord = Input::AllocateDerivedKey("Chord");
  Input::BindDerivedKey(chord, TarnKey('k'), save, true);
  play({}, 10);
  play({raw(10, TarnKey('s'), 1)}, 20);
  EXPECT_FALSE(input().IsKeyDown(save));
  play({raw(20, kKeyLeftControl, 1), raw(20, TarnKey('s'), 0), raw(30, TarnKey('s'), 1),
        raw(40, TarnKey('k'), 1)},
       50);
  EXPECT_TRUE(input().IsKeyDown(save));
  EXPECT_TRUE(input().IsKeyDown(chord));
  EXPECT_EQ(recorder_.lines.back(), "30 press K+Chord");  // the third tick since t = 10

  // Unbinding takes effect at the start of the next frame with a release.
  Input::UnbindDerivedKey(save);
  // Chord needs Save, so it goes up together with it.
  play({}, 60);
  EXPECT_FALSE(input().IsKeyDown(save));
  EXPECT_FALSE(input().IsKeyDown(chord));
  // Derived keys are static, so the program's keys are dropped before other tests run; the basic
  // ones remain.
  Input::ClearDerivedKeys();
  EXPECT_EQ(Input::GetNumDerivedKeys(), kNumBasicDerivedKeys);
}

// A listener (a frame could do the same) that drops the program's derived
// keys while the input manager replays events. S and L hold down the keys
// Save and Load until then.
TEST_F(InputTest, DerivedKeysClearedWhileEventsAreReplayed) {
  // Clears the derived keys from inside the first matching call, so the input manager goes on
  // replaying without them.
  struct Clearer : KeyListener {
    KeyEvent::Type type;
    TarnKey key;
    void OnKeyEvent(const KeyEvent& event) override {
      if (event.GetType() == type && event.HasKey(key)) Input::ClearDerivedKeys();
    }
  };
  const TarnKey kS('s'), kL('l');
  const TarnKey kSave(kNumBasicDerivedKeys, kDeviceDerived);
  struct Case {
    const char* name;
    KeyEvent::Type type;  // the event during which the keys are cleared
    TarnKey key;          // one of its keys
    bool unbind_save;     // before the frame, so that it starts with a release
    std::vector<Os::KeyEvent> events;
    std::vector<std::string> lines;
  } cases[] = {
      {"during a press",
       KeyEvent::Press,
       kA,
       false,
       {raw(100, kA, 1), raw(110, kS, 0), raw(120, kL, 0)},
       {"100 press A", "110 release S", "120 release L"}},
      {"during the release that starts a frame",
       KeyEvent::Release,
       kSave,
       true,
       {raw(100, kL, 0)},
       {"10 release Save", "100 release L"}},
      {"during the release sent before a press",
       KeyEvent::Release,
       kGuiKeySelectNext,
       false,
       {raw(100, kKeyTab, 1), raw(110, kKeyLeftAlt, 1), raw(120, kL, 0)},
       {"100 press Tab+Gui select next", "110 release Gui select next", "110 press Left alt+Alt",
        "120 release L"}},
  };
  // Each case allocates Save and Load again, so Save always takes index kNumBasicDerivedKeys. S
  // and L are held from 0, so both derived keys are down when the tested frame starts.
  for (const Case& c : cases) {
    TarnWindow window;
    Input& in = *window.GetInput();
    Input::BindDerivedKey(Input::AllocateDerivedKey("Save"), kS);
    Input::BindDerivedKey(Input::AllocateDerivedKey("Load"), kL);
    Recorder recorder(&in);
    in.Replay(false, {raw(0, kS, 1), raw(0, kL, 1), stateEvent(10)}, 0, 0);
    recorder.lines.clear();
    if (c.unbind_save) Input::UnbindDerivedKey(kSave);
    Clearer clearer;
    clearer.type = c.type;
    clearer.key = c.key;
    clearer.BeginKeyListening(&in);
    std::vector<Os::KeyEvent> events = c.events;
    events.push_back(stateEvent(130));
    in.Replay(false, events, 0, 0);
    EXPECT_EQ(Input::GetNumDerivedKeys(), kNumBasicDerivedKeys) << c.name;
    EXPECT_EQ(recorder.lines, c.lines) << c.name;
    for (const TarnKey& key : in.GetDownKeysFrame())
      EXPECT_TRUE(!key.IsDerivedKey() || key.index < kNumBasicDerivedKeys) << c.name;
    // The next frame goes on with the keys that are left.
    in.Replay(false, {raw(140, kA, 0), stateEvent(150)}, 0, 0);
    Input::ClearDerivedKeys();
  }
}

void fatalErrorToStderr(const std::string& message) {
  fputs(message.c_str(), stderr);
}

using InputDeathTest = InputTest;

// Index 314 fails the keyboard index check and 60 the joystick one. Either-shift is a fixed
// derived key. Raw events may not carry derived keys. A replay needs at least one event.
TEST_F(InputDeathTest, MisuseIsFatal) {
  SetFatalErrorHandler(fatalErrorToStderr, false);
  EXPECT_DEATH(input().GetKeyState(TarnKey(314)), "key.index < kNumKeyboardKeys");
  EXPECT_DEATH(input().GetKeyState(TarnKey(60, 0)), "key.index < kNumJoystickKeys");
  EXPECT_DEATH(Input::BindDerivedKey(kKeyEitherShift, kKeyTab), "index >= kNumFixedDerivedKeys");
  EXPECT_DEATH(input().Replay(false, {raw(0, kGuiKeyUp, 1), stateEvent(1)}, 0, 0), "IsDerivedKey");
  EXPECT_DEATH(input().Replay(false, {}, 0, 0), "n > 0");
}

}  // namespace

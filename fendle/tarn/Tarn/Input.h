// Input state and key events. Once per frame the window hands the platform's
// raw events to Input, which replays them on a fixed 10-millisecond tick so that
// key repeat, double presses and mouse-movement keys behave alike at any frame
// rate. Every change that matters becomes a KeyEvent, offered first to the
// window's focus frames and then to every KeyListener.
#pragma once

#include <string>
#include <vector>

#include "Tarn/Key.h"
#include "Tarn/List.h"
#include "Tarn/Os.h"

class Input;
class TarnWindow;

class KeyEvent {
 public:
  enum Type { Nothing = 0, Release = 1, Press = 2, RepeatPress = 3, DoublePress = 4 };

  KeyEvent(const std::vector<TarnKey>& keys, Type type) : keys_(keys), type_(type) {}

  const std::vector<TarnKey>& GetKeys() const { return keys_; }
  Type GetType() const { return type_; }
  bool HasKey(const TarnKey& key) const;
  // Press, repeated press or double press.
  bool IsPress() const { return type_ == Press || type_ == RepeatPress || type_ == DoublePress; }

 private:
  std::vector<TarnKey> keys_;
  Type type_;
};

// Receives every key event after the window's focus handling.
class KeyListener {
 public:
  KeyListener() = default;
  KeyListener(const KeyListener&) = delete;
  KeyListener& operator=(const KeyListener&) = delete;
  virtual ~KeyListener() { StopKeyListening(); }

  virtual void OnKeyEvent(const KeyEvent& event) = 0;

  // Listens to the system's input manager, or to the given one.
  void BeginKeyListening();
  void BeginKeyListening(Input* input);
  void StopKeyListening();
  bool IsKeyListening() const { return listener_id_ != 0; }

 private:
  friend class Input;
  Input* input_ = nullptr;
  ListId listener_id_ = 0;
};

class Input {
 public:
  struct KeyState {
    float press_amount = 0;
    float frame_press_amount = 0;
    bool is_down = false;
    bool is_down_frame = false;
    int frame_time = 0;
    int double_press_timer = 0;
    bool is_pressed_frame = false;
    bool is_pressed_no_repeat_frame = false;
    bool is_released_frame = false;

    KeyEvent::Type SetIsDown(bool down, bool track_presses);
    void OnDt(int dt);
    void StartFrame();
  };

  struct KeyTracker : KeyState {
    float raw_press_amount = 0;
    int release_delay_left = 0;
    int min_down_time = 0;
    bool is_pulse_key = false;
    int repeat_timer = 0;

    KeyEvent::Type SetPressAmount(float amount);
    KeyEvent::Type OnTick();
    // Back to up with amount 0; Release when that released the key.
    KeyEvent::Type Clear();
  };

  struct DerivedKeyBinding {
    TarnKey key;
    std::vector<TarnKey> modifiers;
    std::vector<bool> down;
  };

  static constexpr int kTickMs = 10;
  static constexpr int kRepeatDelayMs = 500;
  static constexpr int kRepeatIntervalMs = 60;
  static constexpr int kDoublePressMs = 200;
  // Joystick trackers grow on demand for devices that arrive after the count was read.
  static constexpr int kMaxJoysticks = 16;

  explicit Input(TarnWindow* window);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // One frame: reads the platform's events and replays them.
  void Think(bool lost_focus, int dt);
  // The platform-independent part of Think: brings the derived keys up to date
  // with their bindings and replays the given raw events (the last one is the
  // pump's state event). window_x, window_y: the window's screen position.
  //
  // A key handler may run frames of its own (a modal dialog), and with them
  // replays nested in this one. When such frames return, the interrupted
  // frame takes up its own per-frame state again (the keys pressed, released
  // and down in it; keys down now count as down in it too) and does not replay
  // the time that the nested frames already did.
  void Replay(bool lost_focus, const std::vector<Os::KeyEvent>& events, int window_x, int window_y);
  // Replaces the joystick trackers when the count changes; returns whether it did.
  bool SetNumJoysticks(int num_joysticks);

  // Null for a joystick that is not tracked: readers treat it as up.
  const KeyState* GetKeyState(const TarnKey& key) const;
  bool IsKeyDown(const TarnKey& key) const;
  bool IsKeyDownFrame(const TarnKey& key) const;
  bool IsKeyPressedFrame(const TarnKey& key) const;
  bool IsKeyPressedNoRepeatFrame(const TarnKey& key) const;
  bool IsKeyReleasedFrame(const TarnKey& key) const;
  float GetKeyPressAmount(const TarnKey& key) const;
  float GetKeyPressAmountFrame(const TarnKey& key) const;
  // An axis of a joystick (or of kDeviceAnyJoystick) as one value in -1 … 1:
  // its positive key's amount less its negative key's, past the dead zone.
  float GetJoystickAxis(int device, int axis) const;
  const std::vector<TarnKey>& GetDownKeysFrame() const { return down_keys_frame_; }
  const std::vector<TarnKey>& GetPressedKeysFrame() const { return pressed_keys_frame_; }

  TarnKey GetKeyPress(bool accept_mouse_buttons, bool accept_modifiers, bool accept_motion) const;
  // Runs the program's frames until a key is pressed.
  TarnKey WaitForKeyPress(bool accept_mouse_buttons, bool accept_modifiers, bool accept_motion);
  char GetAsciiValue(const TarnKey& key) const;

  int GetMouseX() const { return mouse_x_; }
  int GetMouseY() const { return mouse_y_; }
  void SetMousePosition(int x, int y);
  void ShowMouseCursor(bool shown);
  bool IsMouseCursorShown() const { return is_cursor_shown_; }
  void SetMouseSensitivity(float sensitivity) { mouse_sensitivity_ = sensitivity; }
  float GetMouseSensitivity() const { return mouse_sensitivity_; }
  int GetNumJoysticks() const { return num_joysticks_; }
  bool IsNumLockSet() const { return is_num_lock_set_; }
  bool IsCapsLockSet() const { return is_caps_lock_set_; }

  // Offers an event to the window's focus frames, then to every listener.
  void OnKeyEvent(const KeyEvent& event);

  static TarnKey AllocateDerivedKey(const std::string& name);
  static int GetNumDerivedKeys() { return (int)derived_key_names_.size(); }
  static const std::string& GetDerivedKeyName(int index);
  static void BindDerivedKey(const TarnKey& derived_key, const TarnKey& key);
  static void BindDerivedKey(const TarnKey& derived_key, const TarnKey& key,
                             const TarnKey& modifier, bool down);
  static void BindDerivedKey(const TarnKey& derived_key, const TarnKey& key,
                             const TarnKey& modifier1, bool down1, const TarnKey& modifier2,
                             bool down2);
  static void BindDerivedKey(const TarnKey& derived_key, const TarnKey& key,
                             const std::vector<TarnKey>& modifiers, const std::vector<bool>& down);
  static void UnbindDerivedKey(const TarnKey& derived_key);
  // Drops every derived key after the basic ones.
  static void ClearDerivedKeys();
  // Allocates and binds the basic derived keys; once, before any frame.
  static void InitDerivedKeys();
  static void ConfigureGuiKeys(bool use_keyboard, bool use_mouse, bool use_joystick);

 private:
  friend class KeyListener;

  KeyState* GetMutableKeyState(const TarnKey& key);
  KeyTracker* GetTracker(const TarnKey& key);
  bool IsBindingSatisfied(const DerivedKeyBinding& binding) const;
  void UpdateDerivedKeyState(const TarnKey& key, std::vector<TarnKey>* released_keys);
  void UpdateDerivedKeyStatesAndProcessEvents(const TarnKey& key, KeyEvent::Type type);
  void SetNonDerivedKeyPressAmount(const TarnKey& key, float amount);
  void ClearAllKeys();
  void Tick();
  void ApplyCursorRule();
  void ThinkJoysticks(bool* lost_focus, int dt);
  void ReadStateEvent(const Os::KeyEvent& event);
  void FillDownKeysFrame();

  // The per-frame state of a frame whose replay nested frames interrupted.
  struct FrameRecord {
    std::vector<KeyState> derived, keyboard, any_joystick;
    std::vector<std::vector<KeyState>> joysticks;
    std::vector<TarnKey> pressed_keys;
  };
  FrameRecord RecordFrame() const;
  void ResumeFrame(const FrameRecord& record);
  // Called by the replay at `level` after it delivered events: takes up its
  // frame again if nested replays ran meanwhile, and says whether they did.
  bool ResumeIfInterrupted(int level);

  TarnWindow* window_;
  int last_event_time_;
  bool has_event_time_;
  int window_x_, window_y_;
  bool is_num_lock_set_, is_caps_lock_set_;
  float mouse_sensitivity_;
  int mouse_x_, mouse_y_;
  int mouse_dx_, mouse_dy_;
  bool is_cursor_shown_, is_os_cursor_shown_;
  int num_joysticks_;
  int joystick_refresh_timer_;
  bool is_joystick_refresh_pending_;
  List<KeyListener*> key_listeners_;
  std::vector<TarnKey> down_keys_frame_;
  std::vector<TarnKey> pressed_keys_frame_;
  KeyTracker keyboard_trackers_[kNumKeyboardKeys];
  std::vector<std::vector<KeyTracker>> joystick_trackers_;
  KeyState any_joystick_states_[kNumJoystickKeys];
  std::vector<KeyState> derived_key_states_;
  int replay_depth_ = 0;                         // replays in progress
  std::vector<FrameRecord> interrupted_frames_;  // one per interrupted replay, outermost first

  static std::vector<std::string> derived_key_names_;
  static std::vector<std::vector<DerivedKeyBinding>> derived_key_bindings_;
};

/*
 * Turns the platform's timestamped key events into per-frame key state. The three kinds are
 * trackers for keyboard and joystick keys, an any-joystick state per joystick key, and derived
 * keys whose state comes from bindings to other keys with modifier conditions. Think gathers a
 * frame's events, which an installed PlatformTap may alter, and Replay plays them in order.
 * Between events, Replay runs Tick at each tick boundary for repeats, delayed releases and mouse
 * motion. Each change passes through SetNonDerivedKeyPressAmount and
 * UpdateDerivedKeyStatesAndProcessEvents to OnKeyEvent, which notifies the window and the
 * listeners. A listener may run a nested frame, so Replay sets the outer frame's per-frame state
 * aside with RecordFrame and restores it with ResumeFrame.
 */
#include "Tarn/Input.h"

#include <algorithm>

#include "Tarn/PlatformTap.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"

// Static, so every Input shares the derived key names and bindings; each instance resizes its own
// derived_key_states_ to their count at each replay.
std::vector<std::string> Input::derived_key_names_;
std::vector<std::vector<Input::DerivedKeyBinding>> Input::derived_key_bindings_;

namespace {

// Milliseconds that ThinkJoysticks lets pass between joystick checks.
constexpr int kJoystickRefreshMs = 250;
// Mouse motion keys stay down this long after motion stops, counted down by release_delay_left.
constexpr int kMouseMotionMinDownMs = 100;
// The wheel keys' release delay.
constexpr int kWheelMinDownMs = 150;
// Axis values up to 0.2 count as zero, and the rest is rescaled to the range 0..1.
constexpr float kJoystickDeadZone = 0.2f;

bool IsPressType(KeyEvent::Type type) {
  return type == KeyEvent::Press || type == KeyEvent::RepeatPress || type == KeyEvent::DoublePress;
}

// The smallest multiple of 10 at or above t, for any sign of t.
int CeilToTick(int t) {
  // Integer division truncates toward zero, so only a quotient that lands below t is raised; with
  // 10 ms ticks, 23 gives 2 and then 30, while -23 gives -2, that is -20.
  int q = t / Input::kTickMs;
  if (q * Input::kTickMs < t) q++;
  return q * Input::kTickMs;
}

}  // namespace

bool KeyEvent::HasKey(const TarnKey& key) const {
  for (const TarnKey& k : keys_) {
    if (k == key) return true;
  }
  return false;
}

// KeyListener

void KeyListener::BeginKeyListening() {
  BeginKeyListening(input());
}

void KeyListener::BeginKeyListening(Input* source) {
  // A second call while already listening is ignored, even with another source.
  if (listener_id_ != 0) return;
  input_ = source;
  // StopKeyListening erases by the id that push_back returns; 0 means not listening.
  listener_id_ = source->key_listeners_.push_back(this);
}

void KeyListener::StopKeyListening() {
  if (listener_id_ == 0) return;
  input_->key_listeners_.erase(listener_id_);
  listener_id_ = 0;
  input_ = nullptr;
}

// Key states

KeyEvent::Type Input::KeyState::SetIsDown(bool down, bool track_presses) {
  // Only a change of state gives an event; reporting down twice, or up twice, yields Nothing.
  if (down == is_down) return KeyEvent::Nothing;
  is_down = down;
  if (!down) {
    is_released_frame = true;
    return KeyEvent::Release;
  }
  is_down_frame = true;
  // Derived and any-joystick states pass false, so they become down without a press event of their
  // own; UpdateDerivedKeyStatesAndProcessEvents marks their presses.
  if (!track_presses) return KeyEvent::Nothing;
  is_pressed_frame = is_pressed_no_repeat_frame = true;
  // A press within kDoublePressMs of the previous press becomes DoublePress and zeroes the timer,
  // so a third press counts as a plain Press.
  if (double_press_timer > 0) {
    double_press_timer = 0;
    return KeyEvent::DoublePress;
  }
  double_press_timer = kDoublePressMs;
  return KeyEvent::Press;
}

void Input::KeyState::OnDt(int dt) {
  // Time-weighted mean of the amount over the frame so far; for example, amount 1 for 20 ms and
  // then 0 for 10 ms gives (20 + 0) / 30 = 0.33. dt must be positive while frame_time is still 0.
  frame_press_amount = (frame_time * frame_press_amount + dt * press_amount) / (frame_time + dt);
  frame_time += dt;
  if (double_press_timer > 0) double_press_timer -= dt;
}

void Input::KeyState::StartFrame() {
  frame_press_amount = press_amount;
  frame_time = 0;
  is_down_frame = is_down;
  is_pressed_frame = is_pressed_no_repeat_frame = is_released_frame = false;
}

// A positive amount refreshes the release delay. On a key already down, only a pulse key, the
// wheel, turns each new report into a RepeatPress.
KeyEvent::Type Input::KeyTracker::SetPressAmount(float amount) {
  raw_press_amount = amount;
  if (amount > 0) {
    press_amount = amount;
    release_delay_left = min_down_time;
    if (is_down) {
      if (!is_pulse_key) return KeyEvent::Nothing;
      is_pressed_frame = true;
      return KeyEvent::RepeatPress;
    }
    // The first timed repeat comes kRepeatDelayMs after a new press.
    repeat_timer = kRepeatDelayMs;
    return SetIsDown(true, true);
  }
  if (!is_down) return KeyEvent::Nothing;
  // With no minimum down time, zero releases the key at once; otherwise OnTick releases it once
  // release_delay_left runs out.
  if (min_down_time == 0) {
    press_amount = 0;
    return SetIsDown(false, true);
  }
  // Pulse keys keep their last amount until the delayed release; motion keys drop to zero at once
  // but stay down.
  if (!is_pulse_key) press_amount = 0;
  return KeyEvent::Nothing;
}

KeyEvent::Type Input::KeyTracker::OnTick() {
  OnDt(kTickMs);
  if (!is_down) return KeyEvent::Nothing;
  // The release delay counts only while the raw amount stays zero; for the wheel's 150 ms at 10 ms
  // ticks, that is the 15th tick without a report.
  if (raw_press_amount == 0) {
    release_delay_left -= kTickMs;
    if (release_delay_left > 0) return KeyEvent::Nothing;
    press_amount = 0;
    return SetIsDown(false, true);
  }
  // Pulse keys repeat only through new reports, never through the timer.
  if (is_pulse_key) return KeyEvent::Nothing;
  repeat_timer -= kTickMs;
  if (repeat_timer > 0) return KeyEvent::Nothing;
  is_pressed_frame = true;
  // Adding the interval to what is left keeps later repeats on a fixed schedule.
  repeat_timer += kRepeatIntervalMs;
  return KeyEvent::RepeatPress;
}

// Releases the key whatever its minimum down time; the result is Release only if the key was down.
KeyEvent::Type Input::KeyTracker::Clear() {
  raw_press_amount = 0;
  press_amount = 0;
  release_delay_left = 0;
  return SetIsDown(false, true);
}

// Input

Input::Input(TarnWindow* window)
    : window_(window),
      last_event_time_(0),
      has_event_time_(false),
      window_x_(-1),
      window_y_(-1),
      is_num_lock_set_(false),
      is_caps_lock_set_(false),
      mouse_sensitivity_(1.0f),
      mouse_x_(0),
      mouse_y_(0),
      mouse_dx_(0),
      mouse_dy_(0),
      is_cursor_shown_(true),
      is_os_cursor_shown_(true),
      num_joysticks_(0),
      joystick_refresh_timer_(kJoystickRefreshMs),
      is_joystick_refresh_pending_(true) {
  // Each motion direction stays down for 100 ms after motion stops and is not pulsed by every
  // report.
  for (TarnKey key : {kMouseUp, kMouseRight, kMouseDown, kMouseLeft}) {
    keyboard_trackers_[key.index].min_down_time = kMouseMotionMinDownMs;
    keyboard_trackers_[key.index].is_pulse_key = false;
  }
  // Each wheel report is a pulse, and a report while the key is down repeats the press.
  for (TarnKey key : {kMouseWheelUp, kMouseWheelDown}) {
    keyboard_trackers_[key.index].min_down_time = kWheelMinDownMs;
    keyboard_trackers_[key.index].is_pulse_key = true;
  }
}

Input::~Input() {
  // Listeners that outlive the input manager must not reach back into it.
  for (KeyListener* listener : key_listeners_) {
    listener->listener_id_ = 0;
    listener->input_ = nullptr;
  }
}

// A null result means the key reads as up with amount 0, as the IsKey and GetKeyPress accessors
// below treat it.
const Input::KeyState* Input::GetKeyState(const TarnKey& key) const {
  switch (key.device) {
    case kDeviceKeyboard:
      ASSERT(key.index >= 0 && key.index < kNumKeyboardKeys);
      return &keyboard_trackers_[key.index];
    case kDeviceAnyJoystick:
      ASSERT(key.index >= 0 && key.index < kNumJoystickKeys);
      return &any_joystick_states_[key.index];
    case kDeviceDerived:
      ASSERT(key.index >= 0 && key.index < GetNumDerivedKeys());
      // A key allocated since the last frame has no state yet: it is up.
      return key.index < (int)derived_key_states_.size() ? &derived_key_states_[key.index]
                                                         : nullptr;
    default:
      ASSERT(key.device >= 0 && key.index >= 0 && key.index < kNumJoystickKeys);
      // A joystick beyond the current count has no state yet.
      if (key.device >= num_joysticks_) return nullptr;
      return &joystick_trackers_[key.device][key.index];
  }
}

// Shares the lookup of GetKeyState; the states are members of this non-const object.
Input::KeyState* Input::GetMutableKeyState(const TarnKey& key) {
  return const_cast<KeyState*>(GetKeyState(key));
}

// Keys out of range give null here instead of asserting, and SetNonDerivedKeyPressAmount then
// drops the event.
Input::KeyTracker* Input::GetTracker(const TarnKey& key) {
  if (key.device == kDeviceKeyboard) {
    if (key.index < 0 || key.index >= kNumKeyboardKeys) return nullptr;
    return &keyboard_trackers_[key.index];
  }
  if (key.device < 0 || key.index < 0 || key.index >= kNumJoystickKeys) return nullptr;
  // Joysticks that arrive after the count was read get their trackers here.
  if (key.device >= num_joysticks_) {
    if (key.device >= kMaxJoysticks) return nullptr;
    // Existing trackers are kept, and new joysticks up to kMaxJoysticks get fresh ones.
    joystick_trackers_.resize(key.device + 1, std::vector<KeyTracker>(kNumJoystickKeys));
    num_joysticks_ = key.device + 1;
  }
  return &joystick_trackers_[key.device][key.index];
}

bool Input::IsKeyDown(const TarnKey& key) const {
  const KeyState* state = GetKeyState(key);
  return state != nullptr && state->is_down;
}

bool Input::IsKeyDownFrame(const TarnKey& key) const {
  const KeyState* state = GetKeyState(key);
  return state != nullptr && state->is_down_frame;
}

bool Input::IsKeyPressedFrame(const TarnKey& key) const {
  const KeyState* state = GetKeyState(key);
  return state != nullptr && state->is_pressed_frame;
}

bool Input::IsKeyPressedNoRepeatFrame(const TarnKey& key) const {
  const KeyState* state = GetKeyState(key);
  return state != nullptr && state->is_pressed_no_repeat_frame;
}

bool Input::IsKeyReleasedFrame(const TarnKey& key) const {
  const KeyState* state = GetKeyState(key);
  return state != nullptr && state->is_released_frame;
}

float Input::GetKeyPressAmount(const TarnKey& key) const {
  const KeyState* state = GetKeyState(key);
  return state != nullptr ? state->press_amount : 0;
}

float Input::GetKeyPressAmountFrame(const TarnKey& key) const {
  const KeyState* state = GetKeyState(key);
  return state != nullptr ? state->frame_press_amount : 0;
}

float Input::GetJoystickAxis(int device, int axis) const {
  ASSERT(axis >= 0 && axis < kNumJoystickAxes);
  // Each axis is split into a positive key and a negative key; their difference, clamped to -1..1,
  // gives back the signed value after the dead zone.
  const float value = GetKeyPressAmount(TarnKey(JoystickAxisIndex(axis, true), device)) -
                      GetKeyPressAmount(TarnKey(JoystickAxisIndex(axis, false), device));
  return std::clamp(value, -1.0f, 1.0f);
}

bool Input::SetNumJoysticks(int num_joysticks) {
  if (num_joysticks == num_joysticks_) return false;
  // Every joystick tracker is replaced by a fresh one, so held joystick keys vanish without
  // Release events; true tells ThinkJoysticks to treat the frame as unfocused.
  joystick_trackers_.assign(num_joysticks, std::vector<KeyTracker>(kNumJoystickKeys));
  num_joysticks_ = num_joysticks;
  return true;
}

// Derived keys

bool Input::IsBindingSatisfied(const DerivedKeyBinding& binding) const {
  // For example, kGuiKeySelectPrev holds only with Tab down, Shift down and Alt up.
  if (!IsKeyDown(binding.key)) return false;
  for (size_t i = 0; i < binding.modifiers.size(); i++) {
    if (IsKeyDown(binding.modifiers[i]) != binding.down[i]) return false;
  }
  return true;
}

void Input::UpdateDerivedKeyState(const TarnKey& key, std::vector<TarnKey>* released_keys) {
  float amount = 0;
  bool down = false;
  if (key.device == kDeviceAnyJoystick) {
    // The any-joystick state sums one key over all joysticks; for example, 0.6 and 0.7 give 1.3,
    // which is not clamped here.
    for (int j = 0; j < num_joysticks_; j++)
      amount += joystick_trackers_[j][key.index].press_amount;
    down = amount > 0;
  } else {
    // A derived key sums the amounts of every binding that holds and is down if any one does;
    // duplicate bindings count twice.
    for (const DerivedKeyBinding& binding : derived_key_bindings_[key.index]) {
      if (!IsBindingSatisfied(binding)) continue;
      amount += GetKeyPressAmount(binding.key);
      down = true;
    }
  }
  KeyState* state = GetMutableKeyState(key);
  state->press_amount = amount;
  // Only releases are gathered here; the caller decides presses from which source key was pressed.
  if (state->SetIsDown(down, false) == KeyEvent::Release) released_keys->push_back(key);
}

void Input::UpdateDerivedKeyStatesAndProcessEvents(const TarnKey& key, KeyEvent::Type type) {
  std::vector<TarnKey> released_keys;
  if (type == KeyEvent::Release) released_keys.push_back(key);
  // The any-joystick state is updated first, and derived keys then follow in index order.
  // BindDerivedKey makes derived modifiers lower in index, so each is current before the keys that
  // test it.
  if (key.device != kDeviceKeyboard)
    UpdateDerivedKeyState(TarnKey(key.index, kDeviceAnyJoystick), &released_keys);
  for (int i = 0; i < (int)derived_key_states_.size(); i++)
    UpdateDerivedKeyState(TarnKey(i, kDeviceDerived), &released_keys);
  // The listeners may clear derived keys: the states are counted again below.
  if (!released_keys.empty()) OnKeyEvent(KeyEvent(released_keys, KeyEvent::Release));
  // Only press types go on to mark pressed derived keys.
  if (!IsPressType(type)) return;

  // The list grows as derived keys are marked, so a derived key bound to another derived key
  // pressed earlier in this loop is pressed too.
  std::vector<TarnKey> pressed_keys{key};
  auto mark_pressed = [&](const TarnKey& derived, KeyState* state) {
    pressed_keys.push_back(derived);
    state->is_pressed_frame = true;
    if (type != KeyEvent::RepeatPress) state->is_pressed_no_repeat_frame = true;
  };
  // Only a physical joystick key can press its any-joystick state.
  if (key.device >= 0 && any_joystick_states_[key.index].is_down)
    mark_pressed(TarnKey(key.index, kDeviceAnyJoystick), &any_joystick_states_[key.index]);
  for (int i = 0; i < (int)derived_key_states_.size(); i++) {
    if (!derived_key_states_[i].is_down) continue;
    for (const DerivedKeyBinding& binding : derived_key_bindings_[i]) {
      bool source_pressed = false;
      for (const TarnKey& k : pressed_keys) source_pressed = source_pressed || k == binding.key;
      if (source_pressed && IsBindingSatisfied(binding)) {
        mark_pressed(TarnKey(i, kDeviceDerived), &derived_key_states_[i]);
        break;
      }
    }
  }
  OnKeyEvent(KeyEvent(pressed_keys, type));
}

void Input::SetNonDerivedKeyPressAmount(const TarnKey& key, float amount) {
  // For example, 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, while 0.1 turns negative and is raised to 0
  // below.
  if (key.device >= 0 && key.IsJoystickAxis())
    amount = (amount - kJoystickDeadZone) / (1 - kJoystickDeadZone);
  if (amount < 0) amount = 0;
  KeyTracker* tracker = GetTracker(key);
  if (tracker == nullptr) return;
  float old_amount = tracker->press_amount;
  KeyEvent::Type type = tracker->SetPressAmount(amount);
  // Reports that change nothing are dropped, but an amount change without an event still updates
  // the derived amounts.
  if (type == KeyEvent::Nothing && old_amount == amount) return;
  UpdateDerivedKeyStatesAndProcessEvents(key, type);
}

void Input::ClearAllKeys() {
  // Each key that was down sends its own Release event.
  for (int i = 0; i < kNumKeyboardKeys; i++) {
    if (keyboard_trackers_[i].Clear() == KeyEvent::Release)
      UpdateDerivedKeyStatesAndProcessEvents(TarnKey(i), KeyEvent::Release);
  }
  for (int j = 0; j < num_joysticks_; j++) {
    for (int i = 0; i < kNumJoystickKeys; i++) {
      if (joystick_trackers_[j][i].Clear() == KeyEvent::Release)
        UpdateDerivedKeyStatesAndProcessEvents(TarnKey(i, j), KeyEvent::Release);
    }
  }
}

// The frame

void Input::Think(bool lost_focus, int dt) {
  // Uses the mouse position read in the previous frame.
  ApplyCursorRule();
  // May set lost_focus when the joystick count changes, which clears every key in Replay.
  ThinkJoysticks(&lost_focus, dt);
  OsWindowData* os_window = window_->GetOsData();
  InputFrame frame{lost_focus, Os::GetInputEvents(os_window)};
  Os::GetWindowPosition(os_window, &frame.window_x, &frame.window_y);
  // An installed tap may change the events, focus flag and window position before they are
  // replayed.
  if (PlatformTap* tap = PlatformTap::Installed()) tap->OnInput(&frame);
  Replay(frame.lost_focus, frame.events, frame.window_x, frame.window_y);
}

void Input::ThinkJoysticks(bool* lost_focus, int dt) {
  // dt builds up until the threshold is reached, and the check then happens on the following
  // Think.
  if (joystick_refresh_timer_ < kJoystickRefreshMs) {
    joystick_refresh_timer_ += dt;
    return;
  }
  if (is_joystick_refresh_pending_) {
    OsWindowData* os_window = window_->GetOsData();
    Os::RefreshJoysticks(os_window);
    if (SetNumJoysticks(Os::GetNumJoysticks(os_window))) *lost_focus = true;
  }
  joystick_refresh_timer_ = 0;
  is_joystick_refresh_pending_ = false;
}

void Input::ReadStateEvent(const Os::KeyEvent& event) {
  is_num_lock_set_ = event.is_num_lock_set;
  is_caps_lock_set_ = event.is_caps_lock_set;
  // Cursor events come in screen coordinates and are stored relative to the window.
  mouse_x_ = event.cursor_x - window_x_;
  mouse_y_ = event.cursor_y - window_y_;
}

void Input::Replay(bool lost_focus, const std::vector<Os::KeyEvent>& os_events, int window_x,
                   int window_y) {
  // A replay that starts while others run belongs to frames run from a key
  // handler of the innermost one, which keeps its own frame's state aside.
  if (replay_depth_ > (int)interrupted_frames_.size()) interrupted_frames_.push_back(RecordFrame());
  // level is this replay's depth. After each call that may run a nested frame, any record above
  // level is this replay's state from when the nested one began, and it is restored.
  const int level = replay_depth_++;

  // Bindings may have changed since the last frame.
  derived_key_states_.resize(GetNumDerivedKeys());
  // Releases for bindings that no longer hold are sent before the frame starts.
  for (int i = 0; i < (int)derived_key_states_.size(); i++) {
    std::vector<TarnKey> released_keys;
    UpdateDerivedKeyState(TarnKey(i, kDeviceDerived), &released_keys);
    if (!released_keys.empty()) OnKeyEvent(KeyEvent(released_keys, KeyEvent::Release));
  }

  window_x_ = window_x;
  window_y_ = window_y;
  int n = (int)os_events.size();
  // The last event is read below, so there must be at least one.
  ASSERT(n > 0);
  // An unfocused frame takes its state from the last event, releases every key and replays no key
  // events.
  if (lost_focus) {
    ReadStateEvent(os_events[n - 1]);
    ClearAllKeys();
    // Resume from the latest state event, so the unfocused gap is not replayed later.
    int latest = os_events[n - 1].timestamp;
    if (!has_event_time_ || latest > last_event_time_) last_event_time_ = latest;
    has_event_time_ = true;
  }
  // The releases above may have run nested frames.
  ResumeIfInterrupted(level);

  // The per-frame flags are reset after the pre-frame releases, so those releases do not count as
  // this frame's.
  down_keys_frame_.clear();
  pressed_keys_frame_.clear();
  for (KeyState& state : derived_key_states_) state.StartFrame();
  for (KeyState& state : keyboard_trackers_) state.StartFrame();
  for (KeyState& state : any_joystick_states_) state.StartFrame();
  for (auto& joystick : joystick_trackers_) {
    for (KeyState& state : joystick) state.StartFrame();
  }

  if (!lost_focus) {
    for (int i = 0; i < n; i++) {
      const Os::KeyEvent& event = os_events[i];
      ASSERT(!os_events[i].key.IsDerivedKey());
      // The first event ever starts the tick clock.
      if (!has_event_time_) {
        last_event_time_ = event.timestamp;
        has_event_time_ = true;
      }
      // Every multiple of 10 before the event that no earlier tick has
      // reached. The time is taken before the tick, so that frames run from
      // its key handlers replay what comes after it, and not again here.
      for (int m = CeilToTick(last_event_time_); m < event.timestamp;
           m = CeilToTick(last_event_time_)) {
        // For example, with the last time at 23 and an event at 47, ticks run for 30 (the time
        // becomes 31) and for 40 (it becomes 41); the next target, 50, is not before 47, so the
        // loop ends.
        last_event_time_ = std::max(last_event_time_, m + 1);
        Tick();
        ResumeIfInterrupted(level);
      }
      // The clock never moves back for an older timestamp.
      if (event.timestamp > last_event_time_) last_event_time_ = event.timestamp;
      ReadStateEvent(event);
      // A kNoKey event carries only mouse motion, which builds up until the next Tick turns it
      // into motion keys.
      if (event.key == kNoKey) {
        mouse_dx_ += event.mouse_dx;
        mouse_dy_ += event.mouse_dy;
      } else {
        SetNonDerivedKeyPressAmount(event.key, event.press_amount);
        ResumeIfInterrupted(level);
      }
    }
  }
  // Built from the final states, once every event has been replayed.
  FillDownKeysFrame();
  replay_depth_--;
}

Input::FrameRecord Input::RecordFrame() const {
  FrameRecord record;
  // Copies every state by value, along with the presses of the frame so far.
  record.derived = derived_key_states_;
  record.keyboard.assign(keyboard_trackers_, keyboard_trackers_ + kNumKeyboardKeys);
  record.any_joystick.assign(any_joystick_states_, any_joystick_states_ + kNumJoystickKeys);
  for (const auto& joystick : joystick_trackers_)
    record.joysticks.emplace_back(joystick.begin(), joystick.end());
  record.pressed_keys = pressed_keys_frame_;
  return record;
}

namespace {

// The per-frame fields of each state from the record; states that the record
// does not know (keys or joysticks added since) start the frame afresh.
template <class States>
void ResumeStates(const std::vector<Input::KeyState>& saved, States& states) {
  size_t i = 0;
  for (Input::KeyState& state : states) {
    if (i >= saved.size()) {
      state.StartFrame();
      continue;
    }
    const Input::KeyState& old = saved[i++];
    state.frame_press_amount = old.frame_press_amount;
    state.frame_time = old.frame_time;
    // A key that is down after the nested frame still counts as down in this frame.
    state.is_down_frame = old.is_down_frame || state.is_down;
    state.is_pressed_frame = old.is_pressed_frame;
    state.is_pressed_no_repeat_frame = old.is_pressed_no_repeat_frame;
    state.is_released_frame = old.is_released_frame;
  }
}

}  // namespace

void Input::ResumeFrame(const FrameRecord& record) {
  ResumeStates(record.derived, derived_key_states_);
  ResumeStates(record.keyboard, keyboard_trackers_);
  ResumeStates(record.any_joystick, any_joystick_states_);
  for (size_t j = 0; j < joystick_trackers_.size(); j++) {
    // Joysticks added since the record was made start the frame afresh.
    static const std::vector<KeyState> kNone;
    ResumeStates(j < record.joysticks.size() ? record.joysticks[j] : kNone, joystick_trackers_[j]);
  }
  pressed_keys_frame_ = record.pressed_keys;
}

bool Input::ResumeIfInterrupted(int level) {
  // Returns whether a record was restored; only records above level belong to frames nested inside
  // this one.
  if ((int)interrupted_frames_.size() <= level) return false;
  ResumeFrame(interrupted_frames_.back());
  interrupted_frames_.pop_back();
  return true;
}

void Input::Tick() {
  // Derived and any-joystick states only advance their frame mean here; their down state follows
  // their sources' events.
  for (KeyState& state : derived_key_states_) state.OnDt(kTickMs);
  for (int i = 0; i < kNumKeyboardKeys; i++) {
    KeyEvent::Type type = keyboard_trackers_[i].OnTick();
    if (type != KeyEvent::Nothing) UpdateDerivedKeyStatesAndProcessEvents(TarnKey(i), type);
  }
  for (KeyState& state : any_joystick_states_) state.OnDt(kTickMs);
  for (int j = 0; j < num_joysticks_; j++) {
    for (int i = 0; i < kNumJoystickKeys; i++) {
      KeyEvent::Type type = joystick_trackers_[j][i].OnTick();
      if (type != KeyEvent::Nothing) UpdateDerivedKeyStatesAndProcessEvents(TarnKey(i, j), type);
    }
  }
  // For example, with 10 ms ticks and sensitivity 1, 10 pixels to the right in a tick give 3.0 for
  // kMouseRight and -3.0 for kMouseLeft, which SetNonDerivedKeyPressAmount raises to 0.
  float scale = 3 * mouse_sensitivity_ / kTickMs;
  SetNonDerivedKeyPressAmount(kMouseUp, -mouse_dy_ * scale);
  SetNonDerivedKeyPressAmount(kMouseRight, mouse_dx_ * scale);
  SetNonDerivedKeyPressAmount(kMouseDown, mouse_dy_ * scale);
  SetNonDerivedKeyPressAmount(kMouseLeft, -mouse_dx_ * scale);
  mouse_dx_ = mouse_dy_ = 0;
  // A keyless Nothing event reaches the window and listeners on every tick.
  OnKeyEvent(KeyEvent({}, KeyEvent::Nothing));
}

void Input::FillDownKeysFrame() {
  down_keys_frame_.clear();
  for (int i = 0; i < (int)derived_key_states_.size(); i++) {
    if (derived_key_states_[i].is_down_frame)
      down_keys_frame_.push_back(TarnKey(i, kDeviceDerived));
  }
  for (int i = 0; i < kNumKeyboardKeys; i++) {
    if (keyboard_trackers_[i].is_down_frame) down_keys_frame_.push_back(TarnKey(i));
  }
  for (int i = 0; i < kNumJoystickKeys; i++) {
    if (any_joystick_states_[i].is_down_frame)
      down_keys_frame_.push_back(TarnKey(i, kDeviceAnyJoystick));
  }
  for (int j = 0; j < num_joysticks_; j++) {
    for (int i = 0; i < kNumJoystickKeys; i++) {
      if (joystick_trackers_[j][i].is_down_frame) down_keys_frame_.push_back(TarnKey(i, j));
    }
  }
}

void Input::OnKeyEvent(const KeyEvent& event) {
  // Presses build up in event order for GetKeyPress; each frame of Replay clears the list.
  if (event.IsPress()) {
    pressed_keys_frame_.insert(pressed_keys_frame_.end(), event.GetKeys().begin(),
                               event.GetKeys().end());
  }
  if (window_ != nullptr) window_->OnKeyEvent(event);
  // The next id is read first, so a listener may stop listening while it is called.
  for (ListId id = key_listeners_.first_id(); id != 0;) {
    KeyListener* listener = key_listeners_[id];
    id = key_listeners_.next_id(id);
    listener->OnKeyEvent(event);
  }
  // Frames and listeners may have cleared derived keys; their states go too,
  // so that the replay that sent this event reads no binding that is gone.
  if ((int)derived_key_states_.size() > GetNumDerivedKeys())
    derived_key_states_.resize(GetNumDerivedKeys());
}

// Key presses and characters

TarnKey Input::GetKeyPress(bool accept_mouse_buttons, bool accept_modifiers,
                           bool accept_motion) const {
  // Returns the first press of the frame that the flags accept. Derived keys are skipped, since
  // their source keys are in the list as well.
  for (const TarnKey& key : pressed_keys_frame_) {
    if (key.IsDerivedKey()) continue;
    // Mouse motion counts as a mouse key but is filtered by accept_motion, not by
    // accept_mouse_buttons.
    if (key.IsMouseKey() && !key.IsMouseMotion() && !accept_mouse_buttons) continue;
    if (key.IsModifierKey() && !accept_modifiers) continue;
    if (key.IsMotionKey() && !accept_motion) continue;
    return key;
  }
  return kNoKey;
}

TarnKey Input::WaitForKeyPress(bool accept_mouse_buttons, bool accept_modifiers,
                               bool accept_motion) {
  // The presses of this frame are never checked, because the loop thinks again before it reads.
  system()->Think();
  // A closed window ends the wait: no key can arrive any more.
  while (window_->IsCreated()) {
    system()->Think();
    TarnKey key = GetKeyPress(accept_mouse_buttons, accept_modifiers, accept_motion);
    if (key != kNoKey) return key;
  }
  return kNoKey;
}

char Input::GetAsciiValue(const TarnKey& key) const {
  if (!key.IsKeyboardKey()) return 0;
  // No character while Alt or Control is held.
  if (IsKeyDown(kKeyEitherAlt) || IsKeyDown(kKeyEitherControl)) return 0;
  if (key.index >= kKeyPad0.index && key.index <= kKeyPad9.index)
    return is_num_lock_set_ ? (char)('0' + key.index - kKeyPad0.index) : 0;
  bool shift = IsKeyDown(kKeyEitherShift);
  int c = key.index;
  // Shift and caps lock cancel each other, so both together give lowercase.
  if (c >= 'a' && c <= 'z') return (char)((shift != is_caps_lock_set_) ? c - 'a' + 'A' : c);
  // A shifted digit indexes the string; for example, shift with '2' gives '@'.
  if (c >= '0' && c <= '9') return shift ? ")!@#$%^&*("[c - '0'] : (char)c;
  switch (c) {
    // Backspace, tab, enter and escape pass through as their ASCII control codes.
    case 8:
    case 9:
    case 13:
    case 27:
    case ' ':
    case '`':
      return (char)c;
    case '\'':
      return shift ? '"' : '\'';
    case ',':
      return shift ? '<' : ',';
    case '-':
      return shift ? '_' : '-';
    case '.':
      return shift ? '>' : '.';
    case '/':
      return shift ? '?' : '/';
    case ';':
      return shift ? ':' : ';';
    case '=':
      return shift ? '+' : '=';
    case '[':
      return shift ? '{' : '[';
    case '\\':
      return shift ? '|' : '\\';
    case ']':
      return shift ? '}' : ']';
  }
  if (key == kKeyPadDivide) return '/';
  if (key == kKeyPadMultiply) return '*';
  if (key == kKeyPadSubtract) return '-';
  if (key == kKeyPadAdd) return '+';
  if (key == kKeyPadEnter) return 13;
  if (key == kKeyPadDecimal) return '.';
  return 0;
}

// Mouse

void Input::SetMousePosition(int x, int y) {
  // Turns window coordinates into screen coordinates.
  Os::SetMousePosition(x + window_x_, y + window_y_);
}

void Input::ShowMouseCursor(bool shown) {
  is_cursor_shown_ = shown;
  ApplyCursorRule();
}

void Input::ApplyCursorRule() {
  // The window's own focus state: asking the platform would consume its
  // lost-focus report before the window sees it.
  bool inside = mouse_x_ >= 0 && mouse_x_ < window_->GetWidth() && mouse_y_ >= 0 &&
                mouse_y_ < window_->GetHeight();
  // The OS cursor is hidden only when the program hides it, the window has focus and the mouse is
  // inside the window.
  bool shown = is_cursor_shown_ || !(window_->IsInFocus() && inside);
  if (shown == is_os_cursor_shown_) return;
  Os::ShowMouseCursor(shown);
  is_os_cursor_shown_ = shown;
}

// Derived-key set-up

TarnKey Input::AllocateDerivedKey(const std::string& name) {
  // Indices follow allocation order; the state for a new key appears at the next replay.
  derived_key_names_.push_back(name);
  derived_key_bindings_.emplace_back();
  return TarnKey(GetNumDerivedKeys() - 1, kDeviceDerived);
}

const std::string& Input::GetDerivedKeyName(int index) {
  ASSERT(index >= 0 && index < GetNumDerivedKeys());
  return derived_key_names_[index];
}

void Input::BindDerivedKey(const TarnKey& derived_key, const TarnKey& key) {
  BindDerivedKey(derived_key, key, std::vector<TarnKey>(), std::vector<bool>());
}

void Input::BindDerivedKey(const TarnKey& derived_key, const TarnKey& key, const TarnKey& modifier,
                           bool down) {
  BindDerivedKey(derived_key, key, std::vector<TarnKey>{modifier}, std::vector<bool>{down});
}

void Input::BindDerivedKey(const TarnKey& derived_key, const TarnKey& key, const TarnKey& modifier1,
                           bool down1, const TarnKey& modifier2, bool down2) {
  BindDerivedKey(derived_key, key, std::vector<TarnKey>{modifier1, modifier2},
                 std::vector<bool>{down1, down2});
}

void Input::BindDerivedKey(const TarnKey& derived_key, const TarnKey& key,
                           const std::vector<TarnKey>& modifiers, const std::vector<bool>& down) {
  ASSERT(derived_key.device == kDeviceDerived);
  int index = derived_key.index;
  // The fixed modifiers are refused, and the index must already be allocated.
  ASSERT(index >= kNumFixedDerivedKeys && index < GetNumDerivedKeys());
  ASSERT(modifiers.size() == down.size());
  for (size_t i = 0; i < modifiers.size(); i++)
    ASSERT(modifiers[i].device != kDeviceDerived || modifiers[i].index < index);
  derived_key_bindings_[index].push_back(DerivedKeyBinding{key, modifiers, down});
}

void Input::UnbindDerivedKey(const TarnKey& derived_key) {
  ASSERT(derived_key.device == kDeviceDerived);
  int index = derived_key.index;
  ASSERT(index >= kNumFixedDerivedKeys && index < GetNumDerivedKeys());
  // Only the bindings go; the key stays allocated under its name.
  derived_key_bindings_[index].clear();
}

void Input::ClearDerivedKeys() {
  // The basic keys, fixed modifiers and GUI keys alike, are kept; OnKeyEvent and Replay shrink the
  // per-instance states to match.
  if (GetNumDerivedKeys() <= kNumBasicDerivedKeys) return;
  derived_key_names_.resize(kNumBasicDerivedKeys);
  derived_key_bindings_.resize(kNumBasicDerivedKeys);
}

void Input::InitDerivedKeys() {
  // Each allocation must yield the index of its constant, in this order.
  ASSERT(kKeyEitherShift == AllocateDerivedKey("Shift"));
  ASSERT(kKeyEitherControl == AllocateDerivedKey("Control"));
  ASSERT(kKeyEitherAlt == AllocateDerivedKey("Alt"));
  ASSERT(kGuiKeyPageUp == AllocateDerivedKey("Gui page up"));
  ASSERT(kGuiKeyPageRight == AllocateDerivedKey("Gui page right"));
  ASSERT(kGuiKeyPageDown == AllocateDerivedKey("Gui page down"));
  ASSERT(kGuiKeyPageLeft == AllocateDerivedKey("Gui page left"));
  ASSERT(kGuiKeyScrollUp == AllocateDerivedKey("Gui scroll up"));
  ASSERT(kGuiKeyScrollRight == AllocateDerivedKey("Gui scroll right"));
  ASSERT(kGuiKeyScrollDown == AllocateDerivedKey("Gui scroll down"));
  ASSERT(kGuiKeyScrollLeft == AllocateDerivedKey("Gui scroll left"));
  ASSERT(kGuiKeyUp == AllocateDerivedKey("Gui up"));
  ASSERT(kGuiKeyRight == AllocateDerivedKey("Gui right"));
  ASSERT(kGuiKeyDown == AllocateDerivedKey("Gui down"));
  ASSERT(kGuiKeyLeft == AllocateDerivedKey("Gui left"));
  ASSERT(kGuiKeyConfirm == AllocateDerivedKey("Gui confirm"));
  ASSERT(kGuiKeyCancel == AllocateDerivedKey("Gui cancel"));
  ASSERT(kGuiKeyPrimaryClick == AllocateDerivedKey("Gui primary click"));
  ASSERT(kGuiKeySecondaryClick == AllocateDerivedKey("Gui secondary click"));
  ASSERT(kGuiKeySelectNext == AllocateDerivedKey("Gui select next"));
  ASSERT(kGuiKeySelectPrev == AllocateDerivedKey("Gui select prev"));
  ASSERT(kGuiKeySelectPrev.index == kNumBasicDerivedKeys - 1);

  // The fixed modifiers are bound here only; BindDerivedKey refuses them.
  auto bind_fixed = [](const TarnKey& derived, const TarnKey& key) {
    derived_key_bindings_[derived.index].push_back(DerivedKeyBinding{key, {}, {}});
  };
  bind_fixed(kKeyEitherShift, kKeyLeftShift);
  bind_fixed(kKeyEitherShift, kKeyRightShift);
  bind_fixed(kKeyEitherControl, kKeyLeftControl);
  bind_fixed(kKeyEitherControl, kKeyRightControl);
  bind_fixed(kKeyEitherAlt, kKeyLeftAlt);
  bind_fixed(kKeyEitherAlt, kKeyRightAlt);
  ConfigureGuiKeys(true, true, false);
}

void Input::ConfigureGuiKeys(bool use_keyboard, bool use_mouse, bool use_joystick) {
  // Rebinds the whole GUI range from scratch and leaves the fixed modifiers as they are.
  for (int i = kGuiKeyPageUp.index; i <= kGuiKeySelectPrev.index; i++)
    UnbindDerivedKey(TarnKey(i, kDeviceDerived));
  if (use_keyboard) {
    BindDerivedKey(kGuiKeyPageUp, kKeyPageUp);
    BindDerivedKey(kGuiKeyPageUp, kKeyPad9);
    BindDerivedKey(kGuiKeyPageDown, kKeyPageDown);
    BindDerivedKey(kGuiKeyPageDown, kKeyPad3);
    BindDerivedKey(kGuiKeyUp, kKeyUp);
    BindDerivedKey(kGuiKeyUp, kKeyPad8);
    BindDerivedKey(kGuiKeyRight, kKeyRight);
    BindDerivedKey(kGuiKeyRight, kKeyPad6);
    BindDerivedKey(kGuiKeyDown, kKeyDown);
    BindDerivedKey(kGuiKeyDown, kKeyPad2);
    BindDerivedKey(kGuiKeyLeft, kKeyLeft);
    BindDerivedKey(kGuiKeyLeft, kKeyPad4);
    BindDerivedKey(kGuiKeyConfirm, kKeyEnter);
    BindDerivedKey(kGuiKeyConfirm, kKeyPadEnter);
    BindDerivedKey(kGuiKeyCancel, kKeyEscape);
    // Tab selects only with Alt up; Shift picks the direction.
    BindDerivedKey(kGuiKeySelectNext, kKeyTab, kKeyEitherShift, false, kKeyEitherAlt, false);
    BindDerivedKey(kGuiKeySelectPrev, kKeyTab, kKeyEitherShift, true, kKeyEitherAlt, false);
  }
  if (use_mouse) {
    BindDerivedKey(kGuiKeyScrollUp, kMouseWheelUp);
    BindDerivedKey(kGuiKeyScrollDown, kMouseWheelDown);
    BindDerivedKey(kGuiKeyPrimaryClick, kMouseLButton);
    BindDerivedKey(kGuiKeySecondaryClick, kMouseRButton);
  }
  if (use_joystick) {
    // The first two axes are a stick; the next two select as well.
    auto axis = [](int number, bool positive) {
      return TarnKey(JoystickAxisIndex(number, positive), kDeviceAnyJoystick);
    };
    BindDerivedKey(kGuiKeyUp, axis(1, true));
    BindDerivedKey(kGuiKeyRight, axis(0, true));
    BindDerivedKey(kGuiKeyDown, axis(1, false));
    BindDerivedKey(kGuiKeyLeft, axis(0, false));
    BindDerivedKey(kGuiKeyConfirm, TarnKey(JoystickButtonIndex(0), kDeviceAnyJoystick));
    // Stick down, stick right and the positive side of axes 2 and 3 select next; their opposites
    // select previous.
    for (TarnKey key : {axis(1, false), axis(0, true), axis(2, true), axis(3, true)})
      BindDerivedKey(kGuiKeySelectNext, key);
    for (TarnKey key : {axis(1, true), axis(0, false), axis(2, false), axis(3, false)})
      BindDerivedKey(kGuiKeySelectPrev, key);
  }
}

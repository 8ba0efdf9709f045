// Lets a widget answer to keys while it is not in focus. A tracker holds the
// hot keys it answers to and is down while any key that pressed it is held,
// like one key made of several. kAnyKey as a hot key stands for every key
// that is not a modifier, a motion (mouse movement, wheel, joystick axis or
// hat) or a derived key.
//
// The owner feeds it every key event, reads its state, and starts each frame
// of that state once per frame (StartFrame).
#pragma once

#include "Tarn/Input.h"
#include "Tarn/List.h"

class HotKeyTracker {
 public:
  ListId AddHotKey(const TarnKey& key);
  // Removes a hot key and lets go of the held keys that no other hot key
  // matches. True when the tracker is down and nothing holds it any more:
  // the owner should release it (the tracker's own state is left alone).
  bool RemoveHotKey(ListId id);
  // Lets go of every held key and comes up; the hot keys stay.
  void Clear();

  bool IsMatchingKey(const TarnKey& hot_key, const TarnKey& key) const;
  // Whether a hot key matches a key of the event, whatever its type.
  bool IsFocusMagnet(const KeyEvent& event) const;
  // Presses hold the tracker down with the matching keys of the event, and
  // releases let go of them. Returns whether anything changed; *type is then
  // the event's type (Nothing for a release that leaves the tracker up).
  // Owners act only on the press types.
  bool OnKeyEvent(const KeyEvent& event, KeyEvent::Type* type);

  const Input::KeyState& GetState() const { return state_; }
  bool IsDown() const { return state_.is_down; }
  void StartFrame() { state_.StartFrame(); }
  const List<TarnKey>& GetHotKeys() const { return hot_keys_; }
  // The keys whose presses hold the tracker down.
  const List<TarnKey>& GetHeldKeys() const { return held_keys_; }

 private:
  bool IsMatchedByAnyHotKey(const TarnKey& key) const;

  Input::KeyState state_;
  List<TarnKey> hot_keys_;
  List<TarnKey> held_keys_;
};

/*
 * Tracks whether any of a set of hot keys is held. Presses matching a hot key are added to
 * held_keys_, once per matching hot key. Releases remove every held entry the event carries, and
 * state_ reads down while any entry remains. OnKeyEvent reports through *type which event a
 * listener should see.
 */
#include "Tarn/HotKeyTracker.h"

ListId HotKeyTracker::AddHotKey(const TarnKey& key) {
  return hot_keys_.push_back(key);
}

bool HotKeyTracker::RemoveHotKey(ListId id) {
  hot_keys_.erase(id);
  for (ListId held = held_keys_.first_id(); held != 0;) {
    ListId next = held_keys_.next_id(held);
    if (!IsMatchedByAnyHotKey(held_keys_[held])) held_keys_.erase(held);
    held = next;
  }
  // Returns true when state_ still reads down but nothing matching is held any more. state_ is not
  // changed here, so the caller has to act on the result.
  return state_.is_down && held_keys_.empty();
}

void HotKeyTracker::Clear() {
  held_keys_.clear();
  state_.SetIsDown(false, true);
}

bool HotKeyTracker::IsMatchingKey(const TarnKey& hot_key, const TarnKey& key) const {
  // kAnyKey matches any key that is not a modifier, motion or derived key.
  if (hot_key == kAnyKey) return !key.IsModifierKey() && !key.IsMotionKey() && !key.IsDerivedKey();
  return hot_key == key;
}

bool HotKeyTracker::IsMatchedByAnyHotKey(const TarnKey& key) const {
  for (const TarnKey& hot_key : hot_keys_) {
    if (IsMatchingKey(hot_key, key)) return true;
  }
  return false;
}

bool HotKeyTracker::IsFocusMagnet(const KeyEvent& event) const {
  for (const TarnKey& key : event.GetKeys()) {
    if (IsMatchedByAnyHotKey(key)) return true;
  }
  return false;
}

bool HotKeyTracker::OnKeyEvent(const KeyEvent& event, KeyEvent::Type* type) {
  *type = KeyEvent::Nothing;
  const KeyEvent::Type event_type = event.GetType();
  bool changed = false;
  if (event_type == KeyEvent::Release) {
    for (ListId held = held_keys_.first_id(); held != 0;) {
      ListId next = held_keys_.next_id(held);
      if (event.HasKey(held_keys_[held])) {
        held_keys_.erase(held);
        changed = true;
      }
      held = next;
    }
  } else if (event.IsPress()) {
    // Only Press and DoublePress add held keys. Other press types still count as a change and are
    // reported, but hold nothing. A key matched by two hot keys is held twice, and a release
    // removes both entries.
    const bool holds = event_type == KeyEvent::Press || event_type == KeyEvent::DoublePress;
    for (const TarnKey& hot_key : hot_keys_) {
      for (const TarnKey& key : event.GetKeys()) {
        if (!IsMatchingKey(hot_key, key)) continue;
        changed = true;
        if (holds) held_keys_.push_back(key);
      }
    }
  }
  if (!changed) return false;
  state_.SetIsDown(!held_keys_.empty(), false);
  // A release is reported only while keys remain held. A release that empties the set changes
  // state_ but leaves *type as Nothing.
  if (event_type != KeyEvent::Release || !held_keys_.empty()) *type = event_type;
  return true;
}

// The recorded-session file: what a recording writes reads back the same, and
// a damaged file or one from another program is refused with its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fendle/session_file.h"

namespace {

// Passed to parseSession as the running program's build, so the parse only accepts a header naming
// this exact build; the "another build" damage changes the version part of the text to get the
// mismatch message.
const std::string kBuild = "mist_vale-1.1-linux";

// Fills the cursor, mouse and caps-lock fields with values other than zero or false, so the round
// trip proves each one is written and read, including a negative number in cursor_y; mouse_dy and
// num lock keep their defaults.
Os::KeyEvent event(TarnKey key, float amount, int time) {
  Os::KeyEvent e(key, amount);
  e.timestamp = time;
  e.cursor_x = 140;
  e.cursor_y = -3;
  e.mouse_dx = 7;
  e.is_caps_lock_set = true;
  return e;
}

// The seed is above the largest signed 32-bit value, so reading it back equal checks it is kept
// unsigned. The words carry a slash, spaces, a percent sign, a newline, a tab and an empty word,
// which the one-line-per-record text must escape; the damage cases show a percent is written as
// "%25".
Session sampleSession() {
  Session session;
  session.build = kBuild;
  session.seed = 4000000000u;
  session.start_time = 1700000000;
  session.words = {"autoplay", "shot=my shots/100%.png", "two\nlines\ttab", ""};
  SessionFrame first;
  first.think_ms = 16;
  first.loop_ms = 17;
  first.input.window_x = 100;
  first.input.window_y = -20;
  // Timestamps 5, 12 and 15 rise within the frame; the "event back in time" damage turns 12 into 2
  // so it falls before 5.
  first.input.events = {event(TarnKey(79), 1, 5), event(TarnKey(3, 2), 0.1f, 12),
                        event(kNoKey, 0, 15)};
  SessionFrame unfocused;
  unfocused.think_ms = 40;
  unfocused.in_focus = false;
  // Both flags are set so the round trip checks the frame's flag and the input's flag separately.
  unfocused.lost_focus = unfocused.input.lost_focus = true;
  unfocused.input.events = {event(kNoKey, 0, 55)};
  // Only think_ms is set; its input stays default, with no events and a zero window position.
  SessionFrame without_input;  // a frame whose window did not think
  without_input.think_ms = 5;
  session.frames = {first, unfocused, without_input};
  return session;
}

// Leaving out the end line gives the text of a recording that stopped without finishing, which
// still parses but with is_complete false.
std::string textOf(const Session& session, bool ended) {
  std::string text = formatSessionHeader(session);
  for (const SessionFrame& frame : session.frames) text += formatSessionFrame(frame);
  if (ended) text += formatSessionEnd(session.frames.size());
  return text;
}

// ASSERT_EQ on the sizes returns from this helper only, so a count mismatch skips the field checks
// but the test goes on to the next frame.
void expectSameEvents(const std::vector<Os::KeyEvent>& a, const std::vector<Os::KeyEvent>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].key, b[i].key) << i;
    EXPECT_EQ(a[i].press_amount, b[i].press_amount) << i;
    EXPECT_EQ(a[i].timestamp, b[i].timestamp) << i;
    EXPECT_EQ(a[i].mouse_dx, b[i].mouse_dx) << i;
    EXPECT_EQ(a[i].mouse_dy, b[i].mouse_dy) << i;
    EXPECT_EQ(a[i].cursor_x, b[i].cursor_x) << i;
    EXPECT_EQ(a[i].cursor_y, b[i].cursor_y) << i;
    EXPECT_EQ(a[i].is_num_lock_set, b[i].is_num_lock_set) << i;
    EXPECT_EQ(a[i].is_caps_lock_set, b[i].is_caps_lock_set) << i;
  }
}

TEST(SessionFile, WhatIsWrittenReadsBackTheSame) {
  const Session written = sampleSession();
  for (bool ended : {true, false}) {
    Session read;
    std::string error;
    ASSERT_TRUE(parseSession(textOf(written, ended), kBuild, &read, &error)) << error;
    EXPECT_EQ(read.is_complete, ended);
    EXPECT_EQ(read.build, written.build);
    EXPECT_EQ(read.seed, written.seed);
    EXPECT_EQ(read.start_time, written.start_time);
    EXPECT_EQ(read.words, written.words);
    ASSERT_EQ(read.frames.size(), written.frames.size());
    for (size_t i = 0; i < read.frames.size(); ++i) {
      const SessionFrame &r = read.frames[i], &w = written.frames[i];
      EXPECT_EQ(r.think_ms, w.think_ms);
      EXPECT_EQ(r.loop_ms, w.loop_ms);
      EXPECT_EQ(r.in_focus, w.in_focus);
      EXPECT_EQ(r.lost_focus, w.lost_focus);
      EXPECT_EQ(r.input.lost_focus, w.input.lost_focus);
      EXPECT_EQ(r.input.window_x, w.input.window_x);
      EXPECT_EQ(r.input.window_y, w.input.window_y);
      expectSameEvents(r.input.events, w.input.events);
    }
  }
}

// Each case changes the sample's text; the file must be refused for the reason given.
struct Damage {
  const char* name;
  std::string (*change)(std::string);
  const char* reason;
};

// Replaces only the first occurrence. The EXPECT_NE flags a pattern missing from the sample's
// text, which would leave the file undamaged and make the case fail for that reason rather than
// the parser's.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

const Damage kDamages[] = {
    {"empty", [](std::string) { return std::string(); }, "empty"},
    {"cut in a line", [](std::string t) { return t.substr(0, t.size() - 3); }, "cut short"},
    {"cut in the header", [](std::string t) { return t.substr(0, t.find("clock")); },
     "inside its header"},
    {"not a session", [](std::string) { return std::string("\x89PNG\r\n\x1a\n"); },
     "not a recorded session"},
    {"another format", [](std::string t) { return replaced(t, "session 1 ", "session 2 "); },
     "recorded in format 2; this program reads format 1"},
    {"another build", [](std::string t) { return replaced(t, "1.1-linux", "1.0-linux"); },
     "recorded by mist_vale-1.0-linux; this is mist_vale-1.1-linux"},
    {"seed zero", [](std::string t) { return replaced(t, "seed 4000000000", "seed 0"); },
     "line 2: expected \"seed"},
    {"word with a broken escape", [](std::string t) { return replaced(t, "%25.png", "%2"); },
     "a damaged word"},
    {"frame field missing", [](std::string t) { return replaced(t, "frame 16 17", "frame 16"); },
     "a damaged frame"},
    {"frame step of a day",
     [](std::string t) { return replaced(t, "frame 16 17", "frame 86400000 17"); },
     "a damaged frame"},
    {"event before any frame",
     [](std::string t) { return replaced(t, "frame 16", "event -1 5 1 0 0 0 0 0 0 0\nframe 16"); },
     "unexpected \"event\""},
    {"derived key", [](std::string t) { return replaced(t, "event -1 79 ", "event -3 1 "); },
     "a damaged event"},
    {"keyboard key out of range",
     [](std::string t) { return replaced(t, "event -1 79 ", "event -1 314 "); },
     "a key that no device has"},
    {"amount not a number",
     [](std::string t) { return replaced(t, "event -1 79 1 ", "event -1 79 nan "); },
     "a damaged event"},
    {"event back in time", [](std::string t) { return replaced(t, " 12 140 ", " 2 140 "); },
     "earlier than the one before"},
    {"event far ahead of its frames",
     [](std::string t) { return replaced(t, " 55 140 ", " 99999999 140 "); },
     "later than its frame"},
    {"end miscounts", [](std::string t) { return replaced(t, "end 3", "end 4"); },
     "the end counts 4 frames, the file holds 3"},
    {"text after the end", [](std::string t) { return t + "frame 1 1 1 0 0 0 0\n"; },
     "after the end"},
};

// Each case must both fail and give an error containing its reason, so a file refused for a
// different reason still fails the test.
TEST(SessionFile, DamagedOrForeignFilesAreRefusedWithTheirReason) {
  const std::string good = textOf(sampleSession(), true);
  for (const Damage& damage : kDamages) {
    Session read;
    std::string error;
    // change takes the text by value, so every case starts from the same undamaged good.
    EXPECT_FALSE(parseSession(damage.change(good), kBuild, &read, &error)) << damage.name;
    EXPECT_NE(error.find(damage.reason), std::string::npos)
        << damage.name << ": \"" << error << "\"";
  }
}

}  // namespace

/*
 * Writes and reads the line-based session format. formatSessionHeader, formatSessionFrame and
 * formatSessionEnd produce, in that order, the header lines, then per frame a frame line followed
 * by its events, and finally an end line with the frame count. The header lines are magic, format
 * version and build tag, then seed, clock, and one escaped word per line. parseSession drives a
 * Parser through the lines as a stage machine, from header to seed, clock, frames and end,
 * checking each field's range and that events stay in time order. A file with no end line still
 * parses, with is_complete left false.
 */
#include "fendle/session_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "Tarn/Base.h"
#include "Tarn/Input.h"

namespace {

constexpr char kMagic[] = "mistvale-session";
constexpr int kFormatVersion = 1;

// Bounds that no real session comes near; they keep a damaged file from
// making a replay that runs for days or overflows the input's arithmetic.
constexpr int kMaxFrameMs = 60000;
constexpr int kMaxClockLeadMs = 5000;  // events may run ahead of the summed frame steps
constexpr int kMaxCoordinate = 1000000;
constexpr float kMaxPressAmount = 1000000;
constexpr size_t kMaxWords = 1000;
constexpr size_t kMaxEventsPerFrame = 100000;

// Words are written with '%', spaces and control characters as %XX.
std::string escapeWord(const std::string& word) {
  std::string out;
  for (unsigned char c : word) {
    // Bytes up to and including space, plus '%' and DEL, become %XX, so a word never holds the
    // field separator or a newline: "a b" is written "a%20b".
    if (c <= ' ' || c == '%' || c == 0x7f)
      out += Format("%%%02X", c);
    else
      out += char(c);
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool unescapeWord(std::string_view text, std::string* word) {
  word->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      word->push_back(text[i]);
      continue;
    }
    // A '%' needs two more characters after it, so "%2" at the end of a word is refused.
    if (i + 2 >= text.size()) return false;
    int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    word->push_back(char(high * 16 + low));
    i += 2;
  }
  return true;
}

std::string formatFloat(float value) {
  char text[32];
  // to_chars with no format gives the shortest text that reads back as the same float, so press
  // amounts replay exactly.
  auto result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

// Splits one line at single spaces.
std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t space = line.find(' ', start);
    // At the last field space is npos, and substr takes the rest of the line. Empty fields are
    // kept: "a  b" gives "a", "", "b", which then fails the field counts.
    fields.push_back(line.substr(start, space - start));
    if (space == std::string_view::npos) return fields;
    start = space + 1;
  }
}

template <class Number>
bool readNumber(std::string_view text, Number min, Number max, Number* value) {
  const char* end = text.data() + text.size();
  // from_chars accepts no leading spaces or '+', and the whole text must be used up.
  auto result = std::from_chars(text.data(), end, *value);
  return result.ec == std::errc() && result.ptr == end && *value >= min && *value <= max;
}

bool readFlag(std::string_view text, bool* value) {
  int number = 0;
  if (!readNumber(text, 0, 1, &number)) return false;
  *value = number == 1;
  return true;
}

bool readAmount(std::string_view text, float* value) {
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, *value);
  // NaN and infinities are refused, as well as amounts beyond the bound.
  return result.ec == std::errc() && result.ptr == end && std::isfinite(*value) &&
         std::fabs(*value) <= kMaxPressAmount;
}

// A key the platform can deliver: none, a keyboard or mouse key, or a joystick's.
bool isPlatformKey(const TarnKey& key) {
  if (key == kNoKey) return true;
  if (key.device == kDeviceKeyboard) return key.index >= 0 && key.index < kNumKeyboardKeys;
  return key.device >= 0 && key.device < Input::kMaxJoysticks && key.index >= 0 &&
         key.index < kNumJoystickKeys;
}

class Parser {
 public:
  Parser(const std::string& build, Session* session, std::string* error)
      : build_(build), session_(session), error_(error) {}

  bool Parse(std::string_view text) {
    *session_ = Session();
    if (text.empty()) return Fail("the file is empty");
    if (text.back() != '\n') return Fail("the file ends inside a line: it was cut short");
    size_t start = 0;
    // The text ends in '\n', so every find here succeeds and the loop stops exactly at the end.
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      ++line_number_;
      if (!ReadLine(text.substr(start, end - start))) return false;
      start = end + 1;
    }
    if (stage_ < kFrames) return Fail("the file ends inside its header");
    return true;
  }

 private:
  enum Stage { kHeader, kSeed, kClock, kFrames, kEnded };

  bool Fail(const std::string& what) {
    *error_ = line_number_ > 0 ? Format("line %d: %s", line_number_, what.c_str()) : what;
    return false;
  }

  bool ReadLine(std::string_view line) {
    std::vector<std::string_view> fields = fieldsOf(line);
    // fieldsOf always returns at least one field, so fields[0] exists even for an empty line.
    std::string_view kind = fields[0];
    switch (stage_) {
      case kHeader:
        return ReadHeader(fields);
      case kSeed:
        if (kind != "seed" || fields.size() != 2 ||
            !readNumber<uint32_t>(fields[1], 1, UINT32_MAX, &session_->seed))
          return Fail("expected \"seed N\" with N from 1 to 4294967295");
        stage_ = kClock;
        return true;
      case kClock:
        if (kind != "clock" || fields.size() != 2 ||
            !readNumber<int64_t>(fields[1], 0, int64_t{1} << 40, &session_->start_time))
          return Fail("expected \"clock SECONDS\"");
        stage_ = kFrames;
        return true;
      case kFrames:
        // Words are taken only before the first frame, and events only after one, where they
        // belong to the latest frame.
        if (kind == "word" && session_->frames.empty()) return ReadWord(fields);
        if (kind == "frame") return ReadFrame(fields);
        if (kind == "event" && !session_->frames.empty()) return ReadEvent(fields);
        // An end line is accepted even with no frames, as long as its count matches.
        if (kind == "end") return ReadEnd(fields);
        return Fail("unexpected \"" + std::string(kind.substr(0, 32)) + "\"");
      case kEnded:
        return Fail("text after the end");
    }
    return false;
  }

  bool ReadHeader(const std::vector<std::string_view>& fields) {
    int version = 0;
    if (fields.size() != 3 || fields[0] != kMagic || !readNumber(fields[1], 0, 1 << 30, &version))
      return Fail("not a recorded session of this game");
    if (version != kFormatVersion)
      return Fail(
          Format("recorded in format %d; this program reads format %d", version, kFormatVersion));
    session_->build = std::string(fields[2]);
    // A session recorded under another slug, version or platform is refused; the recorded tag is
    // cut to 64 characters in the message.
    if (session_->build != build_)
      return Fail("recorded by " + session_->build.substr(0, 64) + "; this is " + build_);
    stage_ = kSeed;
    return true;
  }

  bool ReadWord(const std::vector<std::string_view>& fields) {
    std::string word;
    if (fields.size() != 2 || !unescapeWord(fields[1], &word)) return Fail("a damaged word");
    if (session_->words.size() >= kMaxWords) return Fail("too many words");
    session_->words.push_back(std::move(word));
    return true;
  }

  bool ReadFrame(const std::vector<std::string_view>& fields) {
    SessionFrame frame;
    if (fields.size() != 8 || !readNumber(fields[1], 0, kMaxFrameMs, &frame.think_ms) ||
        !readNumber(fields[2], 0, kMaxFrameMs, &frame.loop_ms) ||
        !readFlag(fields[3], &frame.in_focus) || !readFlag(fields[4], &frame.lost_focus) ||
        !readFlag(fields[5], &frame.input.lost_focus) ||
        !readNumber(fields[6], -kMaxCoordinate, kMaxCoordinate, &frame.input.window_x) ||
        !readNumber(fields[7], -kMaxCoordinate, kMaxCoordinate, &frame.input.window_y))
      return Fail("a damaged frame");
    session_->frames.push_back(std::move(frame));
    // The running sum of think_ms limits how far event timestamps may have advanced; CheckTime
    // uses it.
    elapsed_ms_ += session_->frames.back().think_ms;
    return true;
  }

  bool ReadEvent(const std::vector<std::string_view>& fields) {
    Os::KeyEvent event;
    int device = 0, index = 0;
    // Timestamps are limited to half of int's range, so the difference between two of them fits in
    // an int.
    bool ok = fields.size() == 11 && readNumber(fields[1], -1, Input::kMaxJoysticks - 1, &device) &&
              readNumber(fields[2], -2, kNumKeyboardKeys, &index) &&
              readAmount(fields[3], &event.press_amount) &&
              readNumber(fields[4], -kMaxCoordinate, kMaxCoordinate, &event.mouse_dx) &&
              readNumber(fields[5], -kMaxCoordinate, kMaxCoordinate, &event.mouse_dy) &&
              readNumber(fields[6], INT32_MIN / 2, INT32_MAX / 2, &event.timestamp) &&
              readNumber(fields[7], -kMaxCoordinate, kMaxCoordinate, &event.cursor_x) &&
              readNumber(fields[8], -kMaxCoordinate, kMaxCoordinate, &event.cursor_y) &&
              readFlag(fields[9], &event.is_num_lock_set) &&
              readFlag(fields[10], &event.is_caps_lock_set);
    if (!ok) return Fail("a damaged event");
    // TarnKey takes the index before the device.
    event.key = TarnKey(index, device);
    // The field ranges alone still allow pairs that no device delivers; isPlatformKey keeps only
    // kNoKey and valid keyboard or joystick keys.
    if (!isPlatformKey(event.key)) return Fail("an event of a key that no device has");
    std::vector<Os::KeyEvent>& events = session_->frames.back().input.events;
    if (events.size() >= kMaxEventsPerFrame) return Fail("too many events in one frame");
    if (!CheckTime(event.timestamp)) return false;
    events.push_back(event);
    return true;
  }

  // Events come in time order and keep pace with the frames: the input
  // replays every 10 ms between them.
  bool CheckTime(int timestamp) {
    if (!has_first_time_) {
      has_first_time_ = true;
      first_time_ = last_time_ = timestamp;
      return true;
    }
    if (timestamp < last_time_) return Fail("an event earlier than the one before it");
    // With the first event at 1000 and frames summing 2000 ms so far, an event at 8000 passes
    // (7000 ≤ 7000) and one at 8001 is refused.
    if (int64_t{timestamp} - first_time_ > elapsed_ms_ + kMaxClockLeadMs)
      return Fail("an event later than its frame");
    last_time_ = timestamp;
    return true;
  }

  bool ReadEnd(const std::vector<std::string_view>& fields) {
    size_t count = 0;
    if (fields.size() != 2 || !readNumber(fields[1], size_t{0}, SIZE_MAX, &count))
      return Fail("a damaged end");
    if (count != session_->frames.size())
      return Fail(
          Format("the end counts %zu frames, the file holds %zu", count, session_->frames.size()));
    // Only a matching end line marks the session complete; a file that stops after any frame or
    // event is still accepted as an incomplete session.
    session_->is_complete = true;
    stage_ = kEnded;
    return true;
  }

  // A reference to the caller's build tag. parseSession builds and uses the Parser within one
  // expression, so the tag outlives it.
  const std::string& build_;
  Session* session_;
  std::string* error_;
  Stage stage_ = kHeader;
  int line_number_ = 0;
  int64_t elapsed_ms_ = 0;
  bool has_first_time_ = false;
  int first_time_ = 0, last_time_ = 0;
};

}  // namespace

std::string formatSessionHeader(const Session& session) {
  // The words come directly after the clock line, because the parser reads them only before the
  // first frame.
  std::string text = Format("%s %d %s\nseed %u\nclock %lld\n", kMagic, kFormatVersion,
                            session.build.c_str(), session.seed, (long long)session.start_time);
  for (const std::string& word : session.words) text += "word " + escapeWord(word) + "\n";
  return text;
}

std::string formatSessionFrame(const SessionFrame& frame) {
  const InputFrame& input = frame.input;
  std::string text =
      Format("frame %d %d %d %d %d %d %d\n", frame.think_ms, frame.loop_ms, frame.in_focus,
             frame.lost_focus, input.lost_focus, input.window_x, input.window_y);
  for (const Os::KeyEvent& e : input.events) {
    text += Format("event %d %d %s %d %d %d %d %d %d %d\n", e.key.device, e.key.index,
                   formatFloat(e.press_amount).c_str(), e.mouse_dx, e.mouse_dy, e.timestamp,
                   e.cursor_x, e.cursor_y, e.is_num_lock_set, e.is_caps_lock_set);
  }
  return text;
}

std::string formatSessionEnd(size_t frame_count) {
  return Format("end %zu\n", frame_count);
}

bool parseSession(std::string_view text, const std::string& build, Session* session,
                  std::string* error) {
  return Parser(build, session, error).Parse(text);
}

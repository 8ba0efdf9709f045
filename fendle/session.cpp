/*
 * Starts a recording or a replay from the --record and --replay flags and routes each frame's
 * outside inputs through a PlatformTap. SessionRecorder collects the frame's time step, focus and
 * input as the tap sees them, and writes the frame once sessionLoopMs supplies the loop time.
 * SessionPlayer overwrites those same values with the recorded frames. beginSession must run
 * before the scripts start, since it seeds their random numbers, sets the session clock and, in a
 * replay, swaps in the recorded command-line words. The tap and its owning globals stay until
 * endSession uninstalls the tap, finishes the file and frees both.
 */
#include "fendle/session.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Tarn/Base.h"
#include "Tarn/PlatformTap.h"
#include "fendle/core_lualib.h"
#include "fendle/debug.h"
#include "fendle/debug_911_on.h"
#include "fendle/os.h"
#include "fendle/session_file.h"

DEFINE_FLAG_STRING(record, "", "Record the session into this file");
DEFINE_FLAG_STRING(replay, "", "Replay the session recorded in this file");

namespace {

// 256 MiB; a larger file is refused before anything is read into memory.
constexpr std::streamsize kMaxSessionFileBytes = std::streamsize{256} << 20;
// A longer frame (a program stopped in a debugger) ends the recording there.
constexpr int kMaxRecordedFrameMs = 60000;

std::string buildTag() {
  return Format("%s-%s-%s", game_slug, game_version, game_platform);
}

// Writes each frame as soon as the scripts are handed its time, and flushes
// it, so that after a crash the file holds every frame up to the failing one.
class SessionRecorder : public PlatformTap {
 public:
  ~SessionRecorder() override { Close(); }

  // The header, with the command-line words, is written and flushed first; if that fails the
  // caller drops the recorder.
  [[nodiscard]] bool Begin(const std::string& path, const Session& session) {
    path_ = path;
    file_ = fopen(path.c_str(), "wb");
    return file_ && Write(formatSessionHeader(session));
  }

  void OnFrameTime(int* dt) override {
    // A frame run from within another (a modal loop) has no UI_Loop of its own.
    if (has_pending_) WriteFrame(0);
    pending_ = SessionFrame();
    pending_.think_ms = *dt;
    has_pending_ = true;
  }
  void OnFocus(bool* in_focus, bool* lost_focus) override {
    pending_.in_focus = *in_focus;
    pending_.lost_focus = *lost_focus;
  }
  void OnInput(InputFrame* frame) override { pending_.input = *frame; }

  void WriteFrame(int loop_ms) {
    // Once the file is closed nothing more is written, so after a write error or an overlong frame
    // the recording just stops growing.
    if (!has_pending_ || !file_) return;
    has_pending_ = false;
    pending_.loop_ms = loop_ms;
    // A frame of 61000 ms, for example, closes the file without being written, so a replay ends
    // before that pause.
    if (pending_.think_ms > kMaxRecordedFrameMs || loop_ms > kMaxRecordedFrameMs) {
      LOG("Recording stopped after %zu frames: a frame took more than %d ms\n", frames_,
          kMaxRecordedFrameMs);
      Close();
      return;
    }
    // frames_ counts only the frames actually written, and End puts this count in the end line
    // that the parser checks.
    if (Write(formatSessionFrame(pending_))) ++frames_;
  }

  void End() {
    if (has_pending_) WriteFrame(0);
    if (file_ && Write(formatSessionEnd(frames_)))
      LOG("Recorded %zu frames into %s\n", frames_, path_.c_str());
    Close();
  }

 private:
  // Flushing after every write keeps the frames up to a crash on disk. Any short write or failed
  // flush closes the file for good.
  bool Write(const std::string& text) {
    if (fwrite(text.data(), 1, text.size(), file_) == text.size() && fflush(file_) == 0)
      return true;
    LOG("Recording stopped: cannot write %s\n", path_.c_str());
    Close();
    return false;
  }
  void Close() {
    if (file_) fclose(file_);
    file_ = nullptr;
  }

  std::string path_;
  FILE* file_ = nullptr;
  SessionFrame pending_;
  bool has_pending_ = false;
  size_t frames_ = 0;
};

// Hands the library the recorded frames in their order, whatever the
// platform delivered. Past the last one the platform's own go through.
class SessionPlayer : public PlatformTap {
 public:
  explicit SessionPlayer(Session session) : session_(std::move(session)) {}

  void OnFrameTime(int* dt) override {
    // Each platform frame consumes one recorded frame. Past the end current_ becomes null, and the
    // platform's own values pass through.
    current_ = next_ < session_.frames.size() ? &session_.frames[next_++] : nullptr;
    if (current_) *dt = current_->think_ms;
  }
  void OnFocus(bool* in_focus, bool* lost_focus) override {
    if (!current_) return;
    *in_focus = current_->in_focus;
    *lost_focus = current_->lost_focus;
  }
  void OnInput(InputFrame* frame) override {
    if (!current_) return;
    const InputFrame& recorded = current_->input;
    // Focus and window position are always taken from the recording, including frames with no
    // recorded events.
    frame->lost_focus = recorded.lost_focus;
    frame->window_x = recorded.window_x;
    frame->window_y = recorded.window_y;
    // A frame recorded without input gets the state as it last was.
    if (!recorded.events.empty())
      last_state_ = recorded.events.back();
    else if (!has_played_input_)
      return;
    // Until the first recorded event, the platform's own events pass through. After it, a frame
    // with no recorded events gets the last recorded event again as its only event.
    frame->events =
        recorded.events.empty() ? std::vector<Os::KeyEvent>{last_state_} : recorded.events;
    has_played_input_ = true;
  }

  // Once the recorded frames run out, the measured time is used again.
  int LoopMs(int measured_ms) const { return current_ ? current_->loop_ms : measured_ms; }
  bool IsFinished() const { return next_ >= session_.frames.size(); }
  size_t FrameCount() const { return session_.frames.size(); }

 private:
  Session session_;
  size_t next_ = 0;
  const SessionFrame* current_ = nullptr;
  Os::KeyEvent last_state_;
  bool has_played_input_ = false;
};

std::unique_ptr<SessionRecorder> gRecorder;
std::unique_ptr<SessionPlayer> gPlayer;
bool gReplayEndLogged = false;
// The command line of a replay: this program's path and the recorded words.
std::vector<std::string> gReplayWords;
// Holds pointers into gReplayWords' strings, so both must stay alive as long as the program uses
// its argv.
std::vector<char*> gReplayArgv;

bool refuse(const std::string& message) {
  LOG("%s\n", message.c_str());
  fprintf(stderr, "%s\n", message.c_str());
  return false;
}

[[nodiscard]] bool readSessionFile(const std::string& path, std::string* text, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open the file";
    return false;
  }
  in.seekg(0, std::ios::end);
  std::streamsize size = in.tellg();
  // tellg gives -1 when the size cannot be found, and that case is refused along with oversized
  // files.
  if (size < 0 || size > kMaxSessionFileBytes) {
    *error = "the file is too large to be a recorded session";
    return false;
  }
  in.seekg(0);
  text->resize(size_t(size));
  if (!in.read(text->data(), size)) {
    *error = "cannot read the file";
    return false;
  }
  return true;
}

void useRecordedWords(const Session& session, int* argc, char*** argv) {
  if (*argc > 1) LOG("Replay: the words on the command line give way to the recorded ones\n");
  // The program's own path stays first; with an empty argv the name "mistvale" is used instead.
  gReplayWords.assign(1, *argc > 0 ? (*argv)[0] : "mistvale");
  gReplayWords.insert(gReplayWords.end(), session.words.begin(), session.words.end());
  gReplayArgv.clear();
  for (std::string& word : gReplayWords) gReplayArgv.push_back(word.data());
  gReplayArgv.push_back(nullptr);
  *argc = int(gReplayWords.size());
  *argv = gReplayArgv.data();
}

bool beginReplay(int* argc, char*** argv) {
  std::string text, error;
  Session session;
  if (!readSessionFile(FLAGS_replay, &text, &error) ||
      !parseSession(text, buildTag(), &session, &error))
    return refuse(Format("Cannot replay %s: %s", FLAGS_replay.c_str(), error.c_str()));
  LOG("Replaying %s: %zu frames%s\n", FLAGS_replay.c_str(), session.frames.size(),
      session.is_complete ? "" : ", up to where the recorded program stopped");
  useRecordedWords(session, argc, argv);
  // The seed and the clock come from the file, so the scripts' random numbers and time match those
  // of the recording.
  seedScriptRandom(session.seed);
  useSessionClock(session.start_time);
  gPlayer = std::make_unique<SessionPlayer>(std::move(session));
  PlatformTap::Install(gPlayer.get());
  return true;
}

bool beginRecording(int argc, char** argv) {
  Session session;
  session.build = buildTag();
  session.start_time = int64_t(time(nullptr));
  // The parser accepts seeds only from 1 up, so a start time whose low 32 bits are 0 seeds with 1.
  session.seed = uint32_t(session.start_time) == 0 ? 1 : uint32_t(session.start_time);
  // argv[0] is left out, because a replay puts its own program path first.
  for (int i = 1; i < argc; ++i) session.words.push_back(argv[i]);
  gRecorder = std::make_unique<SessionRecorder>();
  if (!gRecorder->Begin(FLAGS_record, session)) {
    gRecorder.reset();
    return refuse(Format("Cannot record into %s", FLAGS_record.c_str()));
  }
  char absolute[PATH_MAX];
  // The absolute path is reported when realpath can resolve it; otherwise the path is reported as
  // given.
  setReportedSession(realpath(FLAGS_record.c_str(), absolute) ? absolute : FLAGS_record.c_str());
  LOG("Recording the session into %s\n", FLAGS_record.c_str());
  seedScriptRandom(session.seed);
  useSessionClock(session.start_time);
  PlatformTap::Install(gRecorder.get());
  return true;
}

}  // namespace

bool beginSession(int* argc, char*** argv) {
  if (!FLAGS_record.empty() && !FLAGS_replay.empty())
    return refuse("--record and --replay cannot be used together");
  if (!FLAGS_replay.empty()) return beginReplay(argc, argv);
  if (!FLAGS_record.empty()) return beginRecording(*argc, *argv);
  seedScriptRandom(uint32_t(time(nullptr)));
  return true;
}

int sessionLoopMs(int measured_ms) {
  int ms = gPlayer ? gPlayer->LoopMs(measured_ms) : measured_ms;
  // The frame is written with the same milliseconds the scripts receive, so a replay hands them
  // the same values.
  if (gRecorder) gRecorder->WriteFrame(ms);
  // The session clock advances by the handed-out milliseconds in every mode, recording, replay or
  // neither.
  advanceSessionClock(ms);
  return ms;
}

bool isReplayFinished() {
  if (!gPlayer || !gPlayer->IsFinished()) return false;
  if (!gReplayEndLogged) LOG("Replay finished after %zu frames\n", gPlayer->FrameCount());
  gReplayEndLogged = true;
  return true;
}

void endSession() {
  // The tap is uninstalled before the objects it points to are destroyed.
  PlatformTap::Install(nullptr);
  if (gRecorder) gRecorder->End();
  gRecorder.reset();
  gPlayer.reset();
}

// Recorded and replayed sessions of the real game: a replay takes the game
// down the recorded path, an unusable file ends the program with a reason,
// and a crash during a recording hands the recording to the reporter.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "fendle/session_file.h"
#include "support/MistVale.h"

using namespace game_test;

namespace {

// The score lines of a log with the frame each was printed in ("12f score 10").
std::vector<std::string> scores(const std::string& log) {
  std::vector<std::string> found;
  // The pattern is compiled once and reused on every call. It takes the frame count after the
  // opening bracket (spaces may come first) and the score after the closing bracket, and the line
  // must end right after the score's digits. For example, "[ 12f x] score 10\n" gives "12f score
  // 10".
  static const std::regex kScore("\\[ *(\\d+f) [^\\]]*\\] (score \\d+)\n");
  for (std::sregex_iterator it(log.begin(), log.end(), kScore), end; it != end; ++it)
    found.push_back((*it)[1].str() + " " + (*it)[2].str());
  return found;
}

TEST_F(Game, AReplayOfKeysTakesTheGameToTheSamePictureAndScore) {
  // The run stops after 300 frames and saves the last frame's picture as last.png. The helpers
  // below send the keys while it runs.
  Child recording(command({"--record=session.rec", "frames=300", "shot=last.png"}), options());
  startPlaying(recording);
  walkToTheFirstGlowfly(recording);
  RunResult recorded = recording.wait();
  ASSERT_TRUE(recorded.exited && recorded.status == 0) << recorded.out << recorded.err;
  ASSERT_TRUE(fileExists(dir / "last.png")) << "the keys came after frame 300\n" << recorded.out;
  // The replay writes its own last.png, so the recorded picture is moved aside to keep both for
  // the byte comparison below.
  std::filesystem::rename(dir / "last.png", dir / "recorded.png");

  // No keys now, and a configuration folder of its own.
  TempDir home;
  // The replay gets a new, empty HOME and no keys. Whatever the recording saved in its
  // configuration cannot steer it, so only session.rec can lead it down the same path.
  ProcessOptions replay_options = options();
  replay_options.env["HOME"] = home.path();
  RunResult replayed = run(command({"--replay=session.rec"}), replay_options);
  ASSERT_TRUE(replayed.exited && replayed.status == 0) << replayed.out << replayed.err;

  std::vector<std::string> recorded_scores = scores(recorded.out);
  // An empty list would make the comparison below pass for any replay, so the recording must have
  // printed at least one score.
  ASSERT_FALSE(recorded_scores.empty()) << recorded.out;
  // Each entry carries its frame, so a replay that reaches the same score in another frame also
  // fails.
  EXPECT_EQ(scores(replayed.out), recorded_scores) << replayed.out;
  ASSERT_TRUE(fileExists(dir / "last.png")) << replayed.out;
  EXPECT_TRUE(readFile(dir / "last.png") == readFile(dir / "recorded.png"))
      << "the replay's last frame differs from the recording's";
}

// One case of a refused replay: its content, and the text that must appear in stderr.
struct Unusable {
  const char* name;
  const char* content;  // null: no file at all
  const char* reason;
};

// The headers give a format number and a build name, then seed and clock lines, then frame and
// event lines. Each case breaks one part and expects a reason that names it.
const Unusable kUnusable[] = {
    {"missing", nullptr, "cannot open the file"},
    {"empty", "", "the file is empty"},
    {"not a session", "GIF89a, a picture\n", "not a recorded session"},
    {"newer format", "mistvale-session 9 mist_vale-1.1-linux\nseed 1\nclock 0\n",
     "recorded in format 9"},
    {"another version", "mistvale-session 1 mist_vale-0.9-linux\nseed 1\nclock 0\n",
     "recorded by mist_vale-0.9-linux"},
    {"cut short", "mistvale-session 1 mist_vale-1.1-linux\nseed 1\nclock 0\nframe 16 1",
     "cut short"},
    {"damaged event",
     "mistvale-session 1 mist_vale-1.1-linux\nseed 1\nclock 0\nframe 16 16 1 0 0 0 0\n"
     "event -1 9999 1 0 0 0 0 0 0 0\n",
     "line 5: a damaged event"},
};

TEST(Session, AnUnusableReplayFileEndsTheProgramWithItsReason) {
  VirtualDisplay display;
  GameDir dir("function UI_Loop() print('the scripts ran') end\n");
  // Every case reuses the same bad.rec in one GameDir. Removing a file that is not there only
  // returns false, so the "missing" case works wherever it stands.
  for (const Unusable& file : kUnusable) {
    if (file.content)
      dir.write("bad.rec", file.content);
    else
      std::filesystem::remove(dir / "bad.rec");
    RunResult r = runGame(dir, display, {"--replay=bad.rec"});
    EXPECT_TRUE(r.exited && r.status == 2) << file.name << "\n" << r.out << r.err;
    // rfind from position 0 can only match at the start, so this checks that stderr begins with
    // the prefix.
    EXPECT_EQ(r.err.rfind("Cannot replay bad.rec: ", 0), 0u) << file.name << "\n" << r.err;
    EXPECT_NE(r.err.find(file.reason), std::string::npos) << file.name << "\n" << r.err;
    // A refused file must end the program before the scripts load, so the script's print never
    // appears.
    EXPECT_EQ(r.out.find("the scripts ran"), std::string::npos) << file.name;
  }
  // A recording path that cannot be opened is refused in the same way, with status 2.
  RunResult r = runGame(dir, display, {"--record=no/such/folder/s.rec"});
  EXPECT_TRUE(r.exited && r.status == 2) << r.out << r.err;
  EXPECT_NE(r.err.find("Cannot record into no/such/folder/s.rec"), std::string::npos) << r.err;
}

TEST(Session, ACrashWhileRecordingHandsTheRecordingToTheReporterAndReplaysToTheCrash) {
  VirtualDisplay display;
  // The script raises an error in its fifth frame, so the recording holds frames 1 to 5.
  GameDir dir(
      "local frame = 0\n"
      "function UI_Loop() frame = frame + 1 if frame == 5 then error('kaboom at ' .. frame) end "
      "end\n");
  dir.installFakeReporter();
  RunResult r = runGame(dir, display, {"--record=crash.rec"});
  // The crash path ends the process with SIGKILL (9), not with an exit status.
  EXPECT_EQ(r.signal, 9) << r.out;

  std::vector<std::string> args;
  // The reporter can still be writing after the game is gone. The file is re-read for up to 30s
  // until it has seven complete lines, and args is cleared on each try so lines are never counted
  // twice.
  ASSERT_TRUE(waitUntil(
      [&] {
        args.clear();
        std::string text = readFile(dir / "reporter.args");
        // Only text ended by a newline becomes an argument, so a half-written last line is left
        // out until it is complete.
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
          args.push_back(text.substr(at, end - at));
        return args.size() >= 7;
      },
      30s))
      << r.out;
  // The seventh argument is the recording's path, compared in canonical absolute form.
  EXPECT_EQ(args[6], std::filesystem::canonical(dir / "crash.rec").string());

  // Complete up to the failing frame, which a replay fails in again.
  Session session;
  std::string error;
  // The build name matches the headers the game writes, so parsing refuses nothing here.
  ASSERT_TRUE(parseSession(readFile(dir / "crash.rec"), "mist_vale-1.1-linux", &session, &error))
      << error;
  EXPECT_FALSE(session.is_complete);
  EXPECT_EQ(session.frames.size(), 5u);
  // With --noreport the replay does not start the reporter again. It must still die by SIGKILL
  // with the same error message.
  RunResult replayed = runGame(dir, display, {"--replay=crash.rec", "--noreport"});
  EXPECT_EQ(replayed.signal, 9) << replayed.out;
  EXPECT_NE(replayed.out.find("kaboom at 5"), std::string::npos) << replayed.out;
}

}  // namespace

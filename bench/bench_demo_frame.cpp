// The demo's steady frame: how much of each frame the host spends outside the
// scripts, against the frame period measured in the same run, and the
// program's resident memory.
//
// The real program plays the attract mode under a virtual display, with the
// GL rasteriser and the sound mixer on no threads of their own, so that the
// process's CPU time is the main thread's. A start script wraps the game's
// generic_wrap and times every call into the scripts; CPU time outside those
// calls is the host's (this includes the buffer swap, so it is an upper bound).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kFrom = 300, kTo = 900;  // frames measured: the demo has settled by then

const char* kShim = R"lua(
dofile("fendle/wrap.lua")
local inner, in_script, script_time, frame, cpu_start, ms_total = generic_wrap, false, 0, 0, 0, 0
function generic_wrap(fn, ...)
  if in_script then return inner(fn, ...) end
  in_script = true
  local started = os.clock()
  local results = {inner(fn, ...)}
  script_time = script_time + os.clock() - started
  in_script = false
  return unpack(results)
end
-- Rasterising what the scripts drew counts as their time, not the swap's.
local draw = render
function render(...)
  local results = {draw(...)}
  gl.Finish()
  return unpack(results)
end
local loop = UI_Loop
function UI_Loop(ms)
  frame = frame + 1
  if frame == FROM then
    cpu_start, script_time, ms_total = os.clock(), 0, 0
  elseif frame > FROM then
    ms_total = ms_total + ms
  end
  if frame == TO then
    local frames = TO - FROM
    local host = (os.clock() - cpu_start - script_time) / frames * 1000
    local status = io.open("/proc/self/status"):read("*a")
    print(string.format("demo frame: host %.3f ms, scripts %.3f ms, period %.3f ms, rss %s kB",
                        host, script_time / frames * 1000, ms_total / frames,
                        status:match("VmRSS:%s*(%d+)")))
    TriggerExit()
  end
  return loop(ms)
end
)lua";

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

struct Frame {
  double host = -1, scripts = 0, period = 0, rss = 0;
};

// Plays the attract mode of a copy of the game (without data/main.lua when
// `with_game` is false: the framework alone) and reads the shim's report.
Frame measure(const fs::path& exe, bool with_game) {
  fs::path game = fs::temp_directory_path() / "mistvale-bench-demo";
  fs::remove_all(game);
  fs::create_directories(game / "fendle");
  const fs::path source = MISTVALE_SOURCE_DIR;
  fs::copy(source / "data", game / "data", fs::copy_options::recursive);
  fs::copy(source / "fendle/framework", game / "fendle/framework", fs::copy_options::recursive);
  fs::copy(source / "fendle/wrap.lua", game / "fendle/wrap.lua");
  fs::copy(source / "fendle/settings", game / "fendle/settings");
  if (!with_game) fs::remove(game / "data/main.lua");
  std::ofstream(game / "data/wrap.lua")
      << replaceAll(replaceAll(kShim, "FROM", std::to_string(kFrom)), "TO", std::to_string(kTo));

  std::string command = "cd '" + game.string() + "' && HOME='" + game.string() +
                        "' LP_NUM_THREADS=0 ALSOFT_DRIVERS=none xvfb-run -a -s '-screen 0 "
                        "1024x768x24' '" +
                        exe.string() + "' autoplay 2>&1";
  Frame frame;
  FILE* out = popen(command.c_str(), "r");
  if (!out) return frame;
  char line[4096];
  while (fgets(line, sizeof line, out)) {
    const char* found = strstr(line, "demo frame: ");
    if (found)
      sscanf(found, "demo frame: host %lf ms, scripts %lf ms, period %lf ms, rss %lf kB",
             &frame.host, &frame.scripts, &frame.period, &frame.rss);
  }
  pclose(out);
  fs::remove_all(game);
  return frame;
}

}  // namespace

int main() {
  fs::path exe = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "mistvale";
  Frame demo = measure(exe, true);
  Frame bare = measure(exe, false);
  if (demo.host < 0 || bare.host < 0) {
    fprintf(stderr, "a run did not report its frame\n");
    return 1;
  }
  printf("demo frame: host %.3f ms, scripts %.3f ms (CPU), frame period %.3f ms\n", demo.host,
         demo.scripts, demo.period);
  printf("framework alone: host %.3f ms, scripts %.3f ms\n", bare.host, bare.scripts);
  printf("demo frame ratio (host / frame period): %.3f (target < 0.10)\n", demo.host / demo.period);
  printf("resident memory: demo %.1f MB, framework alone %.1f MB\n", demo.rss / 1024,
         bare.rss / 1024);
  printf("demo resident memory ratio (to 80 MB): %.2f (target < 1)\n", demo.rss / 1024 / 80);
  return 0;
}

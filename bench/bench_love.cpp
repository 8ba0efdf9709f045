// mistvale against LÖVE 11 under one virtual display at 1024 x 768:
//  - 10,000 filled rectangles per frame (bench/love/rects): the work time of a
//    frame, measured as the process's CPU time per frame with the GL
//    rasteriser on the main thread, so that neither side's frame pacing
//    (mistvale waits for the refresh, LÖVE sleeps a millisecond) counts;
//  - start-up of a small game (bench/love/startup): wall time from starting
//    the process to the line its first UI_Loop / love.update prints.
// The two programs run alternately; the figures are medians. LÖVE comes from
// Debian's "love" package, which `scripts/setup --peers` installs; without it
// the comparison is skipped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Timing.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFrameRuns = 3;
constexpr int kStartRuns = 7;
constexpr int kTimeoutMs = 120000;
constexpr const char* kAssets[] = {"Chunkfive.otf", "valley.jpg", "ground.png",  "player.png",
                                   "orb.png",       "thorn.png",  "ambient.ogg", "chime.wav"};

struct Run {
  double marker_ms = -1;  // from the start of the process to the marker line
  std::string output;
  int status = -1;
};

bool haveLove() {
  return system("command -v love >/dev/null 2>&1") == 0;
}

// Runs `args` in `dir` with `env` added, collecting its output and the time at
// which `marker` first appears in it.
Run launch(const fs::path& dir, const std::vector<std::string>& args,
           const std::vector<std::string>& env, const std::string& marker) {
  Run run;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    if (chdir(dir.c_str()) != 0) _exit(127);
    for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    return run;
  }
  char buffer[65536];
  for (;;) {
    pollfd readable = {out[0], POLLIN, 0};
    if (poll(&readable, 1, kTimeoutMs) <= 0) {
      kill(pid, SIGKILL);
      run.output += "\n(timed out)\n";
      break;
    }
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    const size_t searched_from =
        run.output.size() > marker.size() ? run.output.size() - marker.size() : 0;
    run.output.append(buffer, size_t(got));
    if (run.marker_ms < 0 && run.output.find(marker, searched_from) != std::string::npos)
      run.marker_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  close(out[0]);
  waitpid(pid, &run.status, 0);
  return run;
}

// A private X server for the whole run.
struct VirtualDisplay {
  pid_t pid = -1;
  std::string name;

  bool Start() {
    for (int number = 140; number < 200; ++number) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      if (fs::exists(socket) || fs::exists(lock)) continue;
      name = ":" + std::to_string(number);
      pid = fork();
      if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
      }
      for (int i = 0; i < 100; ++i) {
        if (fs::exists(socket)) return true;
        if (waitpid(pid, nullptr, WNOHANG) == pid) break;
        usleep(50000);
      }
      Stop();
    }
    return false;
  }
  void Stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
};

// One folder per side: mistvale's reads data/wrap.lua, LÖVE's main.lua and
// conf.lua; both get the same assets.
void prepare(const fs::path& root, const std::string& bench) {
  const fs::path source = MISTVALE_SOURCE_DIR;
  const fs::path scripts = source / "bench/love" / bench;
  fs::create_directories(root / "mistvale/data");
  fs::create_directories(root / "mistvale/fendle");
  fs::create_directories(root / "love");
  fs::create_directories(root / "home");
  fs::copy_file(scripts / "wrap.lua", root / "mistvale/data/wrap.lua");
  fs::copy_file(source / "fendle/settings", root / "mistvale/fendle/settings");
  fs::copy_file(scripts / "main.lua", root / "love/main.lua");
  fs::copy_file(scripts / "conf.lua", root / "love/conf.lua");
  for (const char* asset : kAssets) {
    fs::copy_file(source / "data" / asset, root / "mistvale/data" / asset);
    fs::copy_file(source / "data" / asset, root / "love" / asset);
  }
}

std::string list(const std::vector<double>& values) {
  std::string text;
  for (double value : values)
    text += (text.empty() ? "" : " ") + std::to_string(value).substr(0, 6);
  return text;
}

// The CPU and wall milliseconds per frame that a rectangle run reported.
bool readFrame(const Run& run, double* cpu_ms, double* wall_ms) {
  const size_t at = run.output.find("rects: frames ");
  double frames = 0, cpu = 0, wall = 0;
  if (at == std::string::npos ||
      sscanf(run.output.c_str() + at, "rects: frames %lf cpu %lf s wall %lf s", &frames, &cpu,
             &wall) != 3 ||
      frames <= 0)
    return false;
  *cpu_ms = cpu * 1000 / frames;
  *wall_ms = wall * 1000 / frames;
  return true;
}

void fail(const char* side, const Run& run) {
  const size_t keep = 3000;
  const std::string tail =
      run.output.size() > keep ? run.output.substr(run.output.size() - keep) : run.output;
  fprintf(stderr, "%s did not report (status %d):\n%s\n", side, run.status, tail.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path exe =
      argc > 1 ? fs::path(argv[1])
               : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "mistvale";
  if (!fs::exists(exe)) {
    fprintf(stderr, "no mistvale program at %s\n", exe.c_str());
    return 1;
  }
  if (!haveLove()) {
    printf("skipped: LOVE 11 is not installed (scripts/setup --peers installs it)\n");
    return 0;
  }
  VirtualDisplay display;
  if (!display.Start()) {
    printf("no virtual display could be started: no comparison\n");
    return 1;
  }
  std::string pattern = (fs::temp_directory_path() / "mistvale-bench-love-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    display.Stop();
    return 1;
  }
  const fs::path root = pattern;
  prepare(root / "rects", "rects");
  prepare(root / "startup", "startup");

  auto environment = [&](const fs::path& dir) {
    const std::string home = (dir / "home").string();
    // The rasteriser draws on the calling thread, so that CPU time is the work.
    return std::vector<std::string>{"DISPLAY=" + display.name, "HOME=" + home,
                                    "XDG_DATA_HOME=" + home,   "XDG_CONFIG_HOME=" + home,
                                    "LP_NUM_THREADS=0",        "ALSOFT_DRIVERS=null"};
  };
  auto mistvale = [&](const std::string& bench, const std::string& marker) {
    return launch(root / bench / "mistvale", {exe.string()}, environment(root / bench), marker);
  };
  auto love = [&](const std::string& bench, const std::string& marker) {
    return launch(root / bench / "love", {"love", "."}, environment(root / bench), marker);
  };

  int status = 0;
  std::vector<double> our_cpu, our_wall, love_cpu, love_wall;
  for (int i = 0; i < kFrameRuns && status == 0; ++i) {
    double cpu = 0, wall = 0;
    Run ours = mistvale("rects", "rects: frames");
    if (!readFrame(ours, &cpu, &wall)) {
      fail("mistvale", ours);
      status = 1;
      break;
    }
    our_cpu.push_back(cpu);
    our_wall.push_back(wall);
    Run theirs = love("rects", "rects: frames");
    if (!readFrame(theirs, &cpu, &wall)) {
      fail("love", theirs);
      status = 1;
      break;
    }
    love_cpu.push_back(cpu);
    love_wall.push_back(wall);
  }
  if (status == 0) {
    printf("10,000 filled rectangles per frame, 1024x768 Xvfb, software GL on one thread\n");
    printf("  work (process CPU) ms/frame  mistvale: %s   LOVE: %s\n", list(our_cpu).c_str(),
           list(love_cpu).c_str());
    printf("  wall ms/frame (incl. swap)   mistvale: %s   LOVE: %s\n", list(our_wall).c_str(),
           list(love_wall).c_str());
    printf("frame work ratio mistvale / LOVE: %.3f (median %.2f / %.2f ms; target at most 0.9)\n",
           bench::Median(our_cpu) / bench::Median(love_cpu), bench::Median(our_cpu),
           bench::Median(love_cpu));
    printf("  (wall-time ratio, for reference: %.3f)\n",
           bench::Median(our_wall) / bench::Median(love_wall));
  }

  std::vector<double> our_start, love_start;
  (void)mistvale("startup", "first frame");  // warm the file cache for both sides
  (void)love("startup", "first frame");
  for (int i = 0; i < kStartRuns && status == 0; ++i) {
    Run ours = mistvale("startup", "first frame");
    Run theirs = love("startup", "first frame");
    if (ours.marker_ms < 0 || theirs.marker_ms < 0) {
      fail(ours.marker_ms < 0 ? "mistvale" : "love", ours.marker_ms < 0 ? ours : theirs);
      status = 1;
      break;
    }
    our_start.push_back(ours.marker_ms);
    love_start.push_back(theirs.marker_ms);
  }
  if (status == 0) {
    printf("start-up to the first frame call, ms  mistvale: %s   LOVE: %s\n",
           list(our_start).c_str(), list(love_start).c_str());
    printf("start-up ratio mistvale / LOVE: %.3f (median %.1f / %.1f ms; target at most 1.0)\n",
           bench::Median(our_start) / bench::Median(love_start), bench::Median(our_start),
           bench::Median(love_start));
  }

  display.Stop();
  fs::remove_all(root);
  return status;
}

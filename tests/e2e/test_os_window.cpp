// The SDL platform layer in a real window on a private X server: GL context,
// keys, mouse and wheel sent with xdotool, focus loss and the close request.
#include <gtest/gtest.h>

#include "support/Process.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

// The probe program from the build tree; each test runs it as its own process and matches its
// standard output line by line.
std::string probe() {
  return buildDir() + "/tests/programs/os_window_probe";
}

// Points the child at the private X server. Unsetting SDL_VIDEODRIVER and WAYLAND_DISPLAY keeps a
// driver choice or Wayland session inherited from the test's environment from steering SDL away
// from it.
ProcessOptions OnDisplay(const VirtualDisplay& display) {
  ProcessOptions options;
  options.env["DISPLAY"] = display.name();
  options.unsetEnv = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"};
  options.timeout = 60s;
  return options;
}

// Reads the root window's id from `xwininfo -root`: the text after "Window id: " up to the next
// space. Gives "" if the tag is not in the output.
std::string RootWindow(const VirtualDisplay& display) {
  ProcessOptions options;
  options.env["DISPLAY"] = display.name();
  const std::string out = run({"xwininfo", "-root"}, options).out;
  const std::string tag = "Window id: ";
  const size_t at = out.find(tag);
  return at == std::string::npos
             ? ""
             : out.substr(at + tag.size(), out.find(' ', at + tag.size()) - at - tag.size());
}

TEST(OsWindow, RealWindowDeliversKeysMouseAndWheel) {
  VirtualDisplay display;
  Child child({probe()}, OnDisplay(display));
  // The window lines are printed before "ready", so once it arrives they are all in outputSoFar().
  ASSERT_TRUE(child.waitForOutput("ready\n", 30s)) << child.outputSoFar();
  const std::string info = child.outputSoFar();
  EXPECT_NE(info.find("window at 100 100 size 320 240"), std::string::npos) << info;
  EXPECT_NE(info.find("stencil 8 double 1 glew 1"), std::string::npos) << info;
  EXPECT_NE(info.find("refresh 60"), std::string::npos) << info;

  // Entering the window only places the cursor; the second move has a distance.
  ASSERT_TRUE(xdotool(display, {"mousemove", "140", "150"}));
  ASSERT_TRUE(xdotool(display, {"mousemove", "150", "160"}));
  ASSERT_TRUE(child.waitForOutput("motion to 150 160", 30s)) << child.outputSoFar();
  // Menu gives no key line, only the "unknown key pressed" log checked at the end.
  ASSERT_TRUE(xdotool(display, {"key", "a", "Print", "Insert", "Menu", "shift+Tab"}));
  ASSERT_TRUE(xdotool(display, {"click", "1"}));
  ASSERT_TRUE(xdotool(display, {"click", "5"}));
  // This is the last release in the expected list before Escape. Seeing it means every key and
  // click above was handled before focus is moved away.
  ASSERT_TRUE(child.waitForOutput("key 305 -1 0.00", 30s)) << child.outputSoFar();
  // Focusing the root window takes focus from the probe, which reports it.
  ASSERT_TRUE(xdotool(display, {"windowfocus", RootWindow(display)}));
  ASSERT_TRUE(child.waitForOutput("focus lost", 30s)) << child.outputSoFar();
  // Escape goes to the probe's window, refocused by its title, and ends it normally, so wait()
  // collects all the output.
  ASSERT_TRUE(xdotool(display, {"search", "--name", "Os probe", "windowfocus", "key", "Escape"}));
  RunResult result = child.wait();
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0) << result.out << result.err;

  // Events in order, each with the cursor in screen coordinates.
  const char* expected[] = {
      "key 97 -1 1.00 at 150 160",
      "key 97 -1 0.00 at 150 160",
      "key 153 -1 1.00",
      "key 153 -1 0.00",
      "key 192 -1 1.00",
      "key 192 -1 0.00",
      "key 155 -1 1.00",
      "key 9 -1 1.00",
      "key 306 -1 1.00 at 150 160",
      "key 306 -1 0.00",
      "key 305 -1 1.00",
      "key 305 -1 0.00",
      "key 27 -1 1.00",
      "key 27 -1 0.00",
  };
  // Each search starts at the previous hit, which enforces the order. The entries are prefixes, so
  // a hit may carry more text, such as the " at x y" suffix.
  size_t at = 0;
  for (const char* line : expected) {
    size_t found = result.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << result.out;
    at = found;
  }
  // xdotool lets go of shift before tab.
  EXPECT_NE(result.out.find("key 155 -1 0.00"), std::string::npos);
  EXPECT_NE(result.out.find("key 9 -1 0.00"), std::string::npos);
  // Some checks cover both streams, so a message matches whichever of the two it is written to.
  const std::string log = result.out + result.err;
  EXPECT_NE(log.find("known key pressed 4"), std::string::npos) << log;
  EXPECT_NE(log.find("unknown key pressed 101"), std::string::npos) << "Menu has no key\n" << log;
  EXPECT_NE(log.find("Lost focus"), std::string::npos) << log;
  EXPECT_NE(log.find("Destroying window Os probe"), std::string::npos) << log;
}

// No X server is expected on this display number. The probe must then exit with status 2 and write
// the title and the message to standard error.
TEST(OsWindow, WithoutADisplayCreationFailsAndMessagesGoToStandardError) {
  ProcessOptions options;
  options.env["DISPLAY"] = ":31999";
  options.unsetEnv = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"};
  options.timeout = 60s;
  RunResult result = run({probe()}, options);
  ASSERT_TRUE(result.exited) << result.out << result.err;
  EXPECT_EQ(result.status, 2) << result.out << result.err;
  EXPECT_NE(result.out.find("no window"), std::string::npos);
  const std::string log = result.out + result.err;
  EXPECT_NE(log.find("Could not"), std::string::npos) << log;
  EXPECT_NE(result.err.find("Os probe\nThe window could not be opened.\n"), std::string::npos)
      << result.err;
}

// The request arrives with the pump of the frame after it was made.
TEST(OsWindow, CloseRequestDestroysTheWindowAndEndsTheLoop) {
  VirtualDisplay display;
  RunResult result = run({probe(), "close"}, OnDisplay(display));
  ASSERT_TRUE(result.exited) << result.out << result.err;
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  // The frame count pins down the frame in which the request is seen.
  EXPECT_NE(result.out.find("loop ended after 6 frames"), std::string::npos) << result.out;
}

}  // namespace

// The game as players get it: installed with `cmake --install` into a prefix,
// and as a Debian package, each started from a folder that holds nothing of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "Tarn/Image.h"
#include "Tarn/InputStream.h"
#include "support/Process.h"

using namespace testing_support;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Plays the attract mode of the program at `program`, started in a folder of
// its own with a relative screenshot path, and checks the game it found.
void playsFromElsewhere(const std::string& program, const std::string& game_folder) {
  // Each call gets its own display, empty working folder and HOME, so nothing from the build tree
  // or an earlier run can be found through the current folder or a saved configuration.
  // ALSOFT_DRIVERS=null makes OpenAL Soft use its null backend, so no sound device is needed.
  VirtualDisplay display;
  TempDir elsewhere;
  ProcessOptions options;
  options.cwd = elsewhere.path();
  options.env = {
      {"DISPLAY", display.name()}, {"ALSOFT_DRIVERS", "null"}, {"HOME", elsewhere.path()}};
  RunResult r = run({program, "autoplay", "frames=60", "shot=attract.png"}, options);
  ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;
  // The reported game folder is compared in canonical form with a trailing slash, so the program
  // must resolve links and "..", giving for example "<prefix>/share/mistvale/".
  EXPECT_NE(r.out.find("Game folder " + fs::canonical(game_folder).string() + "/\n"),
            std::string::npos)
      << r.out;
  // The relative "attract.png" must be reported as an absolute path resolved against the working
  // folder.
  EXPECT_NE(r.out.find("screenshot saved to " + elsewhere / "attract.png"), std::string::npos)
      << r.out;
  // Image::Load hands back an owned pointer, which is deleted at the end; a null result stops the
  // function at the next line.
  Image* shot = Image::Load(InputStream(elsewhere / "attract.png"));
  ASSERT_NE(shot, nullptr) << r.out;
  EXPECT_EQ(shot->GetWidth(), 1024);
  EXPECT_EQ(shot->GetHeight(), 768);
  delete shot;
}

// Lists the files only, as paths relative to `folder`; for example, "<prefix>/bin/mistvale"
// becomes "bin/mistvale".
std::vector<std::string> filesUnder(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), folder).string());
  return files;
}

TEST(InstalledGame, PlaysFromAnyFolder) {
  TempDir prefix;
  RunResult install = run({MISTVALE_CMAKE, "--install", buildDir(), "--prefix", prefix.path()});
  ASSERT_TRUE(install.exited && install.status == 0) << install.out << install.err;

  const std::vector<std::string> files = filesUnder(prefix.path());
  for (const char* needed :
       {"bin/mistvale", "share/mistvale/data/main.lua", "share/mistvale/data/Chunkfive.otf",
        "share/mistvale/data/reporter", "share/mistvale/fendle/wrap.lua",
        "share/mistvale/fendle/settings", "share/mistvale/fendle/framework/screens.lua"})
    EXPECT_NE(std::find(files.begin(), files.end(), needed), files.end()) << needed;
  // Sources, headers and CMake files must not be installed.
  for (const std::string& file : files) {
    const std::string extension = fs::path(file).extension();
    EXPECT_TRUE(extension != ".cpp" && extension != ".h" && extension != ".inc" &&
                fs::path(file).filename() != "CMakeLists.txt")
        << file << " is no part of the game at run time";
  }
  // The reporter is installed as a file of its own and must keep its owner execute bit.
  EXPECT_NE(
      fs::status(prefix / "share/mistvale/data/reporter").permissions() & fs::perms::owner_exec,
      fs::perms::none);

  playsFromElsewhere(prefix / "bin/mistvale", prefix / "share/mistvale");
}

// Gives the field as dpkg-deb prints it, with its trailing newline, which is why the checks below
// compare against "mistvale\n". Any failure gives an empty string.
std::string fieldOf(const std::string& package, const std::string& field) {
  RunResult r = run({"dpkg-deb", "--field", package, field});
  return r.exited && r.status == 0 ? r.out : "";
}

// Builds the package from this build only where Debian's tools are at hand.
TEST(DebianPackage, HoldsTheGameAndDependsOnTheLibrariesItLinks) {
  // `command -v` fails for a missing tool, and && stops at the first one missing, so the test is
  // skipped unless both tools are present.
  if (run({"sh", "-c", "command -v dpkg-shlibdeps && command -v dpkg-deb"}).status != 0)
    GTEST_SKIP() << "dpkg-shlibdeps or dpkg-deb is missing (package dpkg-dev)";
  TempDir out;
  ProcessOptions options;
  options.cwd = out.path();
  options.timeout = 240s;
  RunResult cpack = run({MISTVALE_CPACK, "-G", "DEB", "--config", buildDir() + "/CPackConfig.cmake",
                         "-B", out.path()},
                        options);
  ASSERT_TRUE(cpack.exited && cpack.status == 0) << cpack.out << cpack.err;
  std::string package;
  // If several .deb files are written, the last one listed is the one tested.
  for (const auto& entry : fs::directory_iterator(out.path()))
    if (entry.path().extension() == ".deb") package = entry.path();
  ASSERT_FALSE(package.empty()) << cpack.out;

  EXPECT_EQ(fieldOf(package, "Package"), "mistvale\n");
  EXPECT_EQ(fieldOf(package, "Section"), "games\n");
  const std::string depends = fieldOf(package, "Depends");
  // Depends is searched by substring, so a versioned entry such as "libc6 (>= …)" still counts.
  for (const char* library :
       {"libc6", "liblua5.1-0", "libsdl2-2.0-0", "libopenal1", "libpng16-16", "libfreetype6"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;

  RunResult contents = run({"dpkg-deb", "--contents", package});
  // Matching up to the newline keeps a longer path that merely starts with the name from counting.
  for (const char* file : {"./usr/bin/mistvale", "./usr/share/mistvale/data/main.lua",
                           "./usr/share/mistvale/fendle/wrap.lua"})
    EXPECT_NE(contents.out.find(std::string(file) + "\n"), std::string::npos) << file;

  // The package is unpacked without installing it, then played from the unpacked tree as if it had
  // been installed.
  RunResult unpack = run({"dpkg-deb", "--extract", package, out / "root"});
  ASSERT_TRUE(unpack.exited && unpack.status == 0) << unpack.err;
  playsFromElsewhere(out / "root/usr/bin/mistvale", out / "root/usr/share/mistvale");
}

}  // namespace

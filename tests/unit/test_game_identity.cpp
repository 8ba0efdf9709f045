// A game's own identity from data/game, and where the program finds the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fendle/game_folder.h"
#include "fendle/game_identity.h"
#include "fendle/os.h"
#include "support/Process.h"

using testing_support::fileExists;
using testing_support::TempDir;

namespace {

// These defaults are handed to every read. The fields are in the order operator== compares them:
// title, folder, midname, slug, version, font, width, height. A file that sets only width=800
// therefore keeps height 768.
const GameIdentity kMistVale = {"Mist Vale", "Mist Vale",     "MistVale", "mist_vale",
                                "1.1",       "Chunkfive.otf", 1024,       768};

// Wraps the text in a stream so each test can feed file contents inline. Every refusal and syntax
// problem is appended to problems.
GameIdentity read(const std::string& text, std::vector<std::string>* problems) {
  std::istringstream in(text);
  return readGameIdentity(in, kMistVale, problems);
}

// Compares every field, so one EXPECT_TRUE checks a whole identity against its expected value.
bool operator==(const GameIdentity& a, const GameIdentity& b) {
  return a.title == b.title && a.folder == b.folder && a.midname == b.midname && a.slug == b.slug &&
         a.version == b.version && a.font == b.font && a.width == b.width && a.height == b.height;
}

// Values are trimmed, so " Aero Isle " becomes "Aero Isle". A "#" line is skipped, a non-ASCII
// title is kept as given, and a path with a folder is accepted as the font.
TEST(GameIdentity, TakesEveryFieldOfTheFile) {
  std::vector<std::string> problems;
  GameIdentity game = read(
      "# my game\ngame {\n  title=Ærø: the Isle\n  folder = Aero Isle \n  midname=AeroIsle\n"
      "  slug=aero_isle\n  version=2.0-beta\n  font=fonts/Isle.ttf\n  width=640\n"
      "  height=480\n}\n",
      &problems);
  // The streamed problems[0] is evaluated only when the expectation fails, which is exactly when
  // the vector is not empty.
  EXPECT_TRUE(problems.empty()) << problems[0];
  EXPECT_TRUE(game == GameIdentity({"Ærø: the Isle", "Aero Isle", "AeroIsle", "aero_isle",
                                    "2.0-beta", "fonts/Isle.ttf", 640, 480}));

  // The same vector is reused below, so the problems from the first read are cleared first.
  problems.clear();
  EXPECT_TRUE(read("game {\n  width=800\n}\n", &problems) ==
              GameIdentity({"Mist Vale", "Mist Vale", "MistVale", "mist_vale", "1.1",
                            "Chunkfive.otf", 800, 768}));
  EXPECT_TRUE(read("", &problems) == kMistVale);
  EXPECT_TRUE(problems.empty());
}

// Each value is refused, keeps Mist Vale's and is named in one problem.
TEST(GameIdentity, RefusesValuesThatAreUnsafeOrOutOfBounds) {
  // Each case is refused on its own, within an otherwise valid block. The cases include a
  // 101-character title, folder names that leave or hide the folder, a midname with a space, a
  // 65-character slug, widths of 127 and 16385, a sign, an exponent, an overflow and a unit
  // suffix.
  const std::pair<std::string, std::string> cases[] = {
      {"title", ""},
      {"title", "Tab\there"},
      {"title", std::string(101, 'x')},
      {"folder", ".."},
      {"folder", "."},
      {"folder", ".hidden"},
      {"folder", "a/b"},
      {"folder", "../../etc"},
      {"midname", "Mist Vale"},
      {"midname", "../x"},
      {"slug", "a/b"},
      {"slug", std::string(65, 's')},
      {"version", "1 0"},
      {"font", "/etc/passwd"},
      {"font", "../x.otf"},
      {"font", "fonts/../../x.otf"},
      {"width", "127"},
      {"width", "16385"},
      {"width", "99999999999"},
      {"width", "-640"},
      {"width", "6e2"},
      {"height", ""},
      {"height", "480px"},
  };
  for (const auto& [key, value] : cases) {
    std::vector<std::string> problems;
    // Each case is built as a one-entry game block, so only that key's check can produce a
    // problem.
    GameIdentity game = read("game {\n" + key + "=" + value + "\n}\n", &problems);
    EXPECT_TRUE(game == kMistVale) << key << "=" << value;
    ASSERT_EQ(problems.size(), 1u) << key << "=" << value;
    // rfind with position 0 is a starts-with test: the single problem must open with the key and a
    // quote, for example: width "127".
    EXPECT_EQ(problems[0].rfind(key + " \"", 0), 0u) << problems[0];
  }
}

TEST(GameIdentity, ADamagedFileGivesTheDefaultsAndSaysWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"game {\n  title=Isle\n  width=1=2\n}\n", "line 3: an entry with more than one '='"},
      {"game {\n  title=Isle\n", "line 2: block \"game\" is not closed"},
      {"title=Isle\n", "line 1: a block starts with its name and \"{\""},
  };
  for (const auto& [text, problem] : cases) {
    std::vector<std::string> problems;
    EXPECT_TRUE(read(text, &problems) == kMistVale) << text;
    ASSERT_EQ(problems.size(), 1u) << text;
    EXPECT_EQ(problems[0], std::string(problem) + "; the whole file is ignored");
  }
}

// Only the first game block counts, and each later block gets its own problem. An unknown field is
// noted but does not discard the file. Its valid title still applies, while the repeated slug
// joins into "a\nb", fails the slug check and keeps the default.
TEST(GameIdentity, IgnoresUnknownFieldsOtherBlocksAndRepeatedValues) {
  std::vector<std::string> problems;
  GameIdentity game = read(
      "game {\n  title=Isle\n  colour=red\n  slug=a\n  slug=b\n}\n"
      "game {\n  title=Other\n}\nextra {\n}\n",
      &problems);
  EXPECT_EQ(game.title, "Isle");
  EXPECT_EQ(game.slug, "mist_vale");  // a repeated key continues its value: "a\nb"
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "unknown field \"colour\" ignored",
                          "slug \"a\nb\" is not 1 to 64 letters, digits, '_' or '-'; keeping "
                          "\"mist_vale\"",
                          "block \"game\" ignored: the file holds one block, \"game\"",
                          "block \"extra\" ignored: the file holds one block, \"game\""}));
}

// A missing file, a folder given as the file, and a file with a 70000-character comment line all
// give the defaults. Only the last, well-formed file changes a value.
TEST(GameIdentity, MissingOrUnreadableFilesGiveTheDefaults) {
  TempDir dir;
  EXPECT_TRUE(loadGameIdentity(dir / "game", kMistVale) == kMistVale);
  EXPECT_TRUE(loadGameIdentity(dir.path(), kMistVale) == kMistVale);
  dir.write("big", "game {\n" + std::string(70000, '#') + "\n}\n");
  EXPECT_TRUE(loadGameIdentity(dir / "big", kMistVale) == kMistVale);
  dir.write("game", "game {\n  height=600\n}\n");
  EXPECT_EQ(loadGameIdentity(dir / "game", kMistVale).height, 600);
}

// The configuration folder, the crash files' names and the reporter's
// environment follow the identity in use.
TEST(GameIdentity, UsedIdentityNamesTheFoldersAndFiles) {
  // HOME points into a temporary folder so the configuration directory is created there. The
  // earlier value is put back at the end.
  TempDir home;
  // getenv gives null when HOME is unset, which is saved as an empty string.
  const std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", home.path().c_str(), 1);
  GameIdentity isle = kMistVale;
  isle.title = "Aero Isle";
  isle.folder = "Aero Isle";
  isle.slug = "aero_isle";
  isle.version = "2.0";
  // Using an identity sets the configuration folder to HOME/.<folder>/, exports it and the title
  // to the environment, sets game_version, and names crash dumps /tmp/<slug>-…; asking for a dump
  // name also creates the file.
  useGameIdentity(isle);
  EXPECT_EQ(getConfigDirectory(), home / ".Aero Isle/");
  EXPECT_EQ(std::string(getenv("FENDLE_CONFIG_DIRECTORY")), home / ".Aero Isle/");
  EXPECT_STREQ(getenv("FENDLE_GAME_TITLE"), "Aero Isle");
  EXPECT_STREQ(game_version, "2.0");
  const std::string dump = getTempFilename();
  EXPECT_EQ(dump.rfind("/tmp/aero_isle-", 0), 0u) << dump;
  EXPECT_TRUE(fileExists(dump));
  // The dump file getTempFilename created is removed so the test leaves nothing in /tmp.
  remove(dump.c_str());

  // The defaults are restored so later tests see Mist Vale again. currentGameIdentity with the
  // built-in title, font and size must then give kMistVale.
  useGameIdentity(kMistVale);
  setenv("HOME", saved_home.c_str(), 1);
  EXPECT_TRUE(currentGameIdentity("Mist Vale", "Chunkfive.otf", 1024, 768) == kMistVale);
}

// A game in <prefix>/share/<name>/ beside <prefix>/bin/<name>, a game in the
// executable's folder, and one in the working directory, which comes first.
TEST(GameFolder, FindsTheGameInTheFirstFolderThatHoldsAStartScript) {
  // Candidates come in the order: working directory, the executable's folder, then
  // <prefix>/share/<executable name>/. A folder qualifies once it holds fendle/wrap.lua or
  // data/wrap.lua. Each write below adds a game to an earlier candidate, and findGameFolder
  // switches to it.
  TempDir root;
  const std::string program = root / "usr/bin/isle";
  root.write("usr/bin/isle", "");
  root.write("work/notes.txt", "");
  // A fendle/ folder without wrap.lua does not make the working directory a game folder.
  root.write("work/fendle/CMakeFiles/x", "");  // a build folder's fendle/ holds no game
  const std::vector<std::string> candidates = gameFolderCandidates(root / "work", program);
  EXPECT_EQ(candidates, (std::vector<std::string>{root / "work/", root / "usr/bin/",
                                                  root / "usr/share/isle/"}));
  // No candidate holds a start script yet, so the result is empty.
  EXPECT_EQ(findGameFolder(candidates), "");

  root.write("usr/share/isle/fendle/wrap.lua", "");
  EXPECT_EQ(findGameFolder(candidates), root / "usr/share/isle/");
  root.write("usr/bin/data/wrap.lua", "");
  EXPECT_EQ(findGameFolder(candidates), root / "usr/bin/");
  root.write("work/data/wrap.lua", "");
  EXPECT_EQ(findGameFolder(candidates), root / "work/");

  // Without a program path only the working directory is a candidate, and a trailing slash is not
  // doubled.
  EXPECT_EQ(gameFolderCandidates(root / "work/", ""), std::vector<std::string>{root / "work/"});
}

}  // namespace

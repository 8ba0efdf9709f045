/*
 * Reads the game's identity from a key/value file and installs it for the whole process.
 * loadGameIdentity checks the file's existence, type and size. readGameIdentity then parses every
 * block and applies the first "game" block over the defaults, field by field. Each field is
 * checked through a table entry that pairs its key with a member pointer, a test and the rule text
 * used in problem messages. useGameIdentity copies the result into storage that is never freed and
 * points the global name strings and two environment variables at it.
 */
#include "fendle/game_identity.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fendle/debug.h"
#include "fendle/os.h"
#include "fendle/parse.h"
#include "fendle/util.h"

const char kGameIdentityFile[] = "data/game";

namespace {

// Bounds that keep every use of a field safe: the file names built from the
// slug fit their buffers, and the window can be made.
constexpr size_t kLongestTitle = 100, kLongestName = 64, kLongestFont = 128;
constexpr int kSmallestSide = 128, kLargestSide = 16384;
// A file larger than 64 KiB is refused before it is parsed.
constexpr uintmax_t kLargestFile = 64 * 1024;

bool isControl(char c) {
  // Bytes 0 to 31 and 127 only; the cast makes bytes of 128 and above pass, so UTF-8 titles are
  // accepted.
  return static_cast<unsigned char>(c) < 32 || c == 127;
}

bool isPrintable(const std::string& s, size_t longest) {
  return !s.empty() && s.size() <= longest && std::none_of(s.begin(), s.end(), isControl);
}

bool isWord(const std::string& s, const char* extra) {
  // Letters and digits are tested as ASCII ranges, so the result does not depend on the locale.
  return !s.empty() && s.size() <= kLongestName && std::all_of(s.begin(), s.end(), [extra](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           strchr(extra, c);
  });
}

bool isTitle(const std::string& s) {
  return isPrintable(s, kLongestTitle);
}

// One folder's name under the home folder: it cannot name another place.
bool isFolderName(const std::string& s) {
  // s[0] exists because isPrintable refuses an empty string; refusing a leading '.' rules out "."
  // and ".." as well as hidden names.
  return isPrintable(s, kLongestName) && s.find('/') == std::string::npos && s[0] != '.';
}

bool isFileWord(const std::string& s) {
  return isWord(s, "_-");
}

bool isVersion(const std::string& s) {
  return isWord(s, "._-");
}

// A file inside the game's folder.
bool isGamePath(const std::string& s) {
  // An absolute path is refused, and so is any path with a ".." piece between slashes, so the font
  // cannot lie outside the game's folder.
  if (!isPrintable(s, kLongestFont) || s[0] == '/') return false;
  for (const std::string& piece : tokenize(s, "/"))
    if (piece == "..") return false;
  return true;
}

struct TextField {
  const char* key;
  // A member pointer, so that one applyText serves every text field.
  std::string GameIdentity::*value;
  bool (*accepts)(const std::string&);
  const char* rule;
};

// The rule texts go into problem messages as they stand; their numbers restate kLongestTitle,
// kLongestName and kLongestFont and must change with them.
const TextField kTextFields[] = {
    {"title", &GameIdentity::title, isTitle, "1 to 100 characters, none of them a control"},
    {"folder", &GameIdentity::folder, isFolderName,
     "one folder's name of 1 to 64 characters, without '/' and not starting with '.'"},
    {"midname", &GameIdentity::midname, isFileWord, "1 to 64 letters, digits, '_' or '-'"},
    {"slug", &GameIdentity::slug, isFileWord, "1 to 64 letters, digits, '_' or '-'"},
    {"version", &GameIdentity::version, isVersion, "1 to 64 letters, digits, '.', '_' or '-'"},
    {"font", &GameIdentity::font, isGamePath,
     "a file in the game's folder, 1 to 128 characters, without \"..\""},
};

struct SizeField {
  const char* key;
  int GameIdentity::*value;
};

const SizeField kSizeFields[] = {{"width", &GameIdentity::width},
                                 {"height", &GameIdentity::height}};

// The side's length in pixels, or 0 when `s` is not one the window can have.
int sideFrom(const std::string& s) {
  // At most five digits keeps stoi far from overflow: "16384" passes, "016384" has six characters
  // and gives 0, and "100" parses but is below 128, so it also gives 0.
  const bool digits = !s.empty() && s.size() <= 5 &&
                      std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  const int side = digits ? std::stoi(s) : 0;
  return side >= kSmallestSide && side <= kLargestSide ? side : 0;
}

std::string trimmed(const std::string& s) {
  size_t first = s.find_first_not_of(" \t\r"), last = s.find_last_not_of(" \t\r");
  // A string of blanks leaves first at npos and gives an empty result; otherwise a non-blank
  // exists, so last is found too.
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

template <typename Field, size_t n>
const Field* fieldNamed(const Field (&fields)[n], const std::string& key) {
  for (const Field& field : fields)
    if (key == field.key) return &field;
  return nullptr;
}

void applyText(const TextField& field, const std::string& value, GameIdentity* identity,
               std::vector<std::string>* problems) {
  // Bound by reference, so a refusal message quotes the value in force, which is the one kept.
  std::string& text = identity->*field.value;
  if (field.accepts(value))
    text = value;
  else
    problems->push_back(StringPrintf("%s \"%s\" is not %s; keeping \"%s\"", field.key,
                                     value.c_str(), field.rule, text.c_str()));
}

void applySize(const SizeField& field, const std::string& value, GameIdentity* identity,
               std::vector<std::string>* problems) {
  int& side = identity->*field.value;
  // A result of 0 means refused, since no accepted side is 0.
  if (int given = sideFrom(value))
    side = given;
  else
    problems->push_back(StringPrintf("%s \"%s\" is not a whole number from %d to %d; keeping %d",
                                     field.key, value.c_str(), kSmallestSide, kLargestSide, side));
}

// Takes each field of the block that passes its rule; the rest are problems.
void applyBlock(const kvData& block, GameIdentity* identity, std::vector<std::string>* problems) {
  for (const auto& [raw_key, raw_value] : block.kv) {
    // Both sides are trimmed of spaces, tabs and carriage returns, so a value " 800\r" reads as
    // 800.
    const std::string key = trimmed(raw_key), value = trimmed(raw_value);
    if (const TextField* text = fieldNamed(kTextFields, key))
      applyText(*text, value, identity, problems);
    else if (const SizeField* size = fieldNamed(kSizeFields, key))
      applySize(*size, value, identity, problems);
    else
      problems->push_back(StringPrintf("unknown field \"%s\" ignored", key.c_str()));
  }
}

}  // namespace

GameIdentity currentGameIdentity(const std::string& title, const std::string& font, int width,
                                 int height) {
  return {title, game_fullname, game_midname, game_slug, game_version, font, width, height};
}

GameIdentity readGameIdentity(std::istream& in, const GameIdentity& defaults,
                              std::vector<std::string>* problems) {
  std::vector<kvData> blocks;
  kvData block;
  int first = 0, last = 0;
  std::string problem;
  KvRead read;
  // Every block is read before any is applied, so a malformed file gives only the defaults and
  // never a half-applied identity.
  while ((read = safegetkvData(in, &block, &first, &last, &problem)) == KvRead::kBlock)
    blocks.push_back(block);
  if (read == KvRead::kMalformed) {
    problems->push_back(problem + "; the whole file is ignored");
    return defaults;
  }
  GameIdentity identity = defaults;
  bool seen = false;
  for (const kvData& each : blocks) {
    // Only the first "game" block applies; later ones, and blocks of any other name, are reported
    // and skipped.
    if (each.category == "game" && !seen) {
      seen = true;
      applyBlock(each, &identity, problems);
    } else {
      problems->push_back(StringPrintf("block \"%s\" ignored: the file holds one block, \"game\"",
                                       each.category.c_str()));
    }
  }
  return identity;
}

GameIdentity loadGameIdentity(const std::string& path, const GameIdentity& defaults) {
  std::error_code error;
  // A failing existence check sets error, returns false and is treated like a missing file.
  if (!std::filesystem::exists(path, error)) {
    LOG("No %s: the game is \"%s\"\n", path.c_str(), defaults.title.c_str());
    return defaults;
  }
  std::ifstream in(path, std::ios::binary);
  // On error file_size returns static_cast<uintmax_t>(-1), which exceeds the limit, so a size that
  // cannot be read is refused.
  if (!std::filesystem::is_regular_file(path, error) || !in ||
      std::filesystem::file_size(path, error) > kLargestFile) {
    LOG("%s is not a readable file of at most %d bytes; the game is \"%s\"\n", path.c_str(),
        int(kLargestFile), defaults.title.c_str());
    return defaults;
  }
  std::vector<std::string> problems;
  GameIdentity identity = readGameIdentity(in, defaults, &problems);
  for (const std::string& problem : problems) LOG("%s: %s\n", path.c_str(), problem.c_str());
  LOG("The game is \"%s\" (configuration folder \"%s\", window %dx%d), from %s\n",
      identity.title.c_str(), identity.folder.c_str(), identity.width, identity.height,
      path.c_str());
  return identity;
}

void useGameIdentity(const GameIdentity& identity) {
  // Never freed: the crash path may read these while the process ends.
  static GameIdentity* held = new GameIdentity;
  *held = identity;
  // game_fullname takes the configuration folder's name, not the title. Each pointer is re-taken
  // after the copy, because assigning into held may move the strings' buffers.
  game_fullname = held->folder.c_str();
  game_midname = held->midname.c_str();
  game_slug = held->slug.c_str();
  game_version = held->version.c_str();
  // The reporter files crashes in the game's configuration folder.
  setenv("FENDLE_CONFIG_DIRECTORY", getConfigDirectory().c_str(), 1);
  setenv("FENDLE_GAME_TITLE", held->title.c_str(), 1);
}

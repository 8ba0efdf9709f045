/*
 * Keeps a registry of typed flags, each bound to a variable and to a FlagSource. It also keeps a
 * priority-ordered list of start-up hooks. Declarations register through ARGS_LinkageObject and
 * InitterRegister during static initialisation. initProgram runs the hooks, and flag_spawner puts
 * initFlags among them at priority 0. initFlags resets every flag to its default, then applies
 * settings-file lines followed by the leading "--" command-line arguments in that order, so the
 * command line wins. Massagers run last. setInitFlagIgnore and setInitFlagFile only take effect if
 * called before initProgram.
 */
#include "fendle/args.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

#include "fendle/debug.h"
#include "fendle/parse.h"

using std::string;

namespace {

// Read by initFlagSpawner; setInitFlagIgnore and setInitFlagFile change them.
int fignore = 0;
string ffile;

// These codes are the values stored in LinkageData::type.
enum { TYPE_BOOL = 0, TYPE_STRING = 1, TYPE_INT = 2, TYPE_FLOAT = 3 };

void registerFlag(const string& name, LinkageData ld) {
  // Keys are canonical, so "max_size" and "MaxSize" both land on "maxsize". The later registration
  // replaces the earlier.
  getLinkageSingleton()[canonize(name)] = ld;
}

// Any entry whose type is not one of the four codes stops the program. This runs both before and
// after the massagers.
void checkKinds() {
  for (const auto& entry : getLinkageSingleton())
    if (entry.second.type < TYPE_BOOL || entry.second.type > TYPE_FLOAT) CHECK(0);
}

// Every flag gets its default and SOURCE_DEFAULT, so a repeated initFlags starts from the same
// state.
void resetToDefaults() {
  for (auto& entry : getLinkageSingleton()) {
    LinkageData& ld = entry.second;
    switch (ld.type) {
      case TYPE_BOOL:
        *ld.bool_link = ld.default_bool;
        break;
      case TYPE_STRING:
        *ld.str_link = ld.default_str;
        break;
      case TYPE_INT:
        *ld.int_link = ld.default_int;
        break;
      case TYPE_FLOAT:
        *ld.float_link = ld.default_float;
        break;
      default:
        CHECK(0);
    }
    *ld.source = SOURCE_DEFAULT;
  }
}

struct FlagEntry {
  string text;
  FlagSource source;
};

void readSettingsFile(const string& file, std::vector<FlagEntry>* entries) {
  if (file.empty()) return;
  std::ifstream in(file.c_str());
  string line;
  while (getLineStripped(in, &line, nullptr)) entries->push_back({line, SOURCE_FILE});
}

// Takes the leading "--" arguments behind the ignored ones out of the vector.
void takeCommandLineFlags(int* argc, const char*** argv, int ignore,
                          std::vector<FlagEntry>* entries) {
  const char** args = *argv;
  int first = ignore + 1;
  int end = first;
  // Collection stops at the first argument not starting with "--". For example, {prog, a, --x=1,
  // --y, f} with ignore 1 takes --x=1 and --y.
  while (end < *argc && strncmp(args[end], "--", 2) == 0) {
    entries->push_back({args[end] + 2, SOURCE_COMMANDLINE});
    ++end;
  }
  int taken = end - first;
  if (taken == 0) return;
  // Shifts the rest down over the taken flags. In that example f moves to index 2, argc drops from
  // 5 to 3 and args[3] becomes null.
  for (int i = end; i < *argc; ++i) args[i - taken] = args[i];
  *argc -= taken;
  args[*argc] = nullptr;
}

void applyEntry(const FlagEntry& entry) {
  const char* text = entry.text.c_str();
  bool isBoolNo = false;
  // A leading "no", in any case, is removed before the name is looked up.
  if (strlen(text) >= 2 && tolower(static_cast<unsigned char>(text[0])) == 'n' &&
      tolower(static_cast<unsigned char>(text[1])) == 'o') {
    isBoolNo = true;
    text += 2;
  }
  const char* eq = strchr(text, '=');
  string name = eq ? string(text, eq) : string(text);
  if (eq) ++eq;

  // An unknown name is logged and stops the program.
  auto found = getLinkageSingleton().find(canonize(name));
  if (found == getLinkageSingleton().end()) {
    LOG("Invalid commandline argument %s\n", text);
    CHECK(0);
  }
  LinkageData& ld = found->second;
  switch (ld.type) {
    case TYPE_BOOL:
      CHECK(!eq || string(eq) == "true" || string(eq) == "false");
      CHECK(!eq || !isBoolNo);
      CHECK(ld.bool_link);
      *ld.bool_link = !isBoolNo && (!eq || string(eq) != "false");
      break;
    case TYPE_STRING:
      CHECK(!isBoolNo && eq);
      CHECK(ld.str_link);
      *ld.str_link = eq;
      break;
    case TYPE_INT:
      CHECK(!isBoolNo && eq);
      CHECK(ld.int_link);
      *ld.int_link = atoi(eq);
      break;
    case TYPE_FLOAT:
      CHECK(!isBoolNo && eq);
      CHECK(ld.float_link);
      *ld.float_link = static_cast<float>(atof(eq));
      break;
    default:
      CHECK(0);
  }
  *ld.source = entry.source;
}

// Runs flag parsing as the priority-0 start-up hook.
InitterRegister flag_spawner(initFlagSpawner, 0);

}  // namespace

std::map<string, LinkageData>& getLinkageSingleton() {
  // A function-local static, so static initialisers in other translation units find it built on
  // first call.
  static std::map<string, LinkageData> registry;
  return registry;
}

std::multimap<int, InitFunction>& getFuncs() {
  // Ascending priority; hooks of equal priority keep the order in which they were added.
  static std::multimap<int, InitFunction> hooks;
  return hooks;
}

std::vector<std::function<void()>>& getMassageSingleton() {
  static std::vector<std::function<void()>> massagers;
  return massagers;
}

ARGS_LinkageObject::ARGS_LinkageObject(const string& name, bool* link, FlagSource* source,
                                       bool default_value, const string& description) {
  LinkageData ld;
  ld.type = TYPE_BOOL;
  ld.description = description;
  ld.source = source;
  ld.default_bool = default_value;
  ld.bool_link = link;
  registerFlag(name, ld);
}

ARGS_LinkageObject::ARGS_LinkageObject(const string& name, int* link, FlagSource* source,
                                       int default_value, const string& description) {
  LinkageData ld;
  ld.type = TYPE_INT;
  ld.description = description;
  ld.source = source;
  ld.default_int = default_value;
  ld.int_link = link;
  registerFlag(name, ld);
}

ARGS_LinkageObject::ARGS_LinkageObject(const string& name, float* link, FlagSource* source,
                                       float default_value, const string& description) {
  LinkageData ld;
  ld.type = TYPE_FLOAT;
  ld.description = description;
  ld.source = source;
  ld.default_float = default_value;
  ld.float_link = link;
  registerFlag(name, ld);
}

ARGS_LinkageObject::ARGS_LinkageObject(const string& name, string* link, FlagSource* source,
                                       const string& default_value, const string& description) {
  LinkageData ld;
  ld.type = TYPE_STRING;
  ld.description = description;
  ld.source = source;
  ld.default_str = default_value;
  ld.str_link = link;
  registerFlag(name, ld);
}

InitterRegister::InitterRegister(InitFunction fn, int priority) {
  getFuncs().emplace(priority, std::move(fn));
}

string canonize(const string& name) {
  string result;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    // Keeps letters only. For example, "Max_Size2" becomes "maxsize".
    if (isalpha(u)) result += static_cast<char>(tolower(u));
  }
  return result;
}

void initProgram(int* argc, const char*** argv) {
  for (auto& hook : getFuncs()) hook.second(argc, argv);
}

void setInitFlagIgnore(int count) {
  fignore = count;
}
void setInitFlagFile(const string& path) {
  ffile = path;
}

void initFlagSpawner(int* argc, const char*** argv) {
  initFlags(argc, argv, fignore, ffile);
}

void initFlags(int* argc, const char*** argv, int ignore, const string& file) {
  resetToDefaults();
  checkKinds();

  std::vector<FlagEntry> entries;
  readSettingsFile(file, &entries);
  takeCommandLineFlags(argc, argv, ignore, &entries);
  // Entries are applied in order, so a command-line value overrides a file value for the same
  // flag.
  for (const FlagEntry& entry : entries) applyEntry(entry);

  for (auto& massage : getMassageSingleton()) massage();
  checkKinds();
}

std::map<string, string> getFlagDescriptions() {
  std::map<string, string> result;
  for (const auto& entry : getLinkageSingleton()) result[entry.first] = entry.second.description;
  return result;
}

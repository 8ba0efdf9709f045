/*
 * Tests the flag parser through initFlags and initProgram. Flags of each kind are defined here, a
 * massager caps one of them, and initter hooks record the order in which they run. Parse builds a
 * settings file and a null-terminated argv, and state() renders any registered flag as
 * value/source. The table test can therefore compare every registered flag, the library's own
 * included, against its default. Malformed inputs must kill the process with the parser's check
 * text, and the other tests cover ignored leading arguments, name collisions, descriptions and
 * hook order.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "fendle/args.h"
#include "fendle/debug_911_on.h"
#include "fendle/os.h"
#include "support/Process.h"

using testing_support::TempDir;

// These are one flag for each of the four type codes that state() and defaultState() switch on: 0
// bool, 1 string, 2 int, 3 float.
DEFINE_FLAG_STRING(title, "anon", "Title shown");
DEFINE_FLAG_INT(level, 3, "Level to start at");
DEFINE_FLAG_FLOAT(scale, 1.5f, "Scale of the view");
DEFINE_FLAG_BOOL(noise, false, "Make noise");
// Both canonise to "twin"; the later one owns the record.
DEFINE_FLAG_BOOL(twin, false, "first twin");
// NamesThatCanoniseAlikeShareTheLaterRecord shows that --twin sets FLAGS_t_win and leaves
// FLAGS_twin false.
DEFINE_FLAG_BOOL(t_win, false, "second twin");

namespace {

// Clamps the level to 100 at most. The "--level=5000" case reads "100/cmd", so the massager runs
// after the value is parsed and leaves the source as cmd.
void capLevel(int* level) {
  if (*level > 100) *level = 100;
}
// The comma expression lets the registration run as a namespace-scope initialiser before main.
const bool level_capped = (ARGS_Massager::real_worker(&FLAGS_level, capLevel), true);

std::vector<std::string> hook_order;
// The hooks are registered in the order 5, -5, 5. The expected record "-5", "5a", "5b" shows that
// they run by priority from low to high, and by registration order within a tie.
InitterRegister late_hook([](int*, const char***) { hook_order.push_back("5a"); }, 5);
InitterRegister early_hook(
    [](int*, const char***) { hook_order.push_back(exename().empty() ? "-5 early" : "-5"); }, -5);
InitterRegister late_hook_2([](int*, const char***) { hook_order.push_back("5b"); }, 5);

// A flag's value and source as text, such as "false/cmd".
std::string state(const std::string& name) {
  // at() throws std::out_of_range for a name that is not registered.
  const LinkageData& ld = getLinkageSingleton().at(name);
  std::string value;
  switch (ld.type) {
    case 0:
      value = *ld.bool_link ? "true" : "false";
      break;
    case 1:
      value = *ld.str_link;
      break;
    case 2:
      value = std::to_string(*ld.int_link);
      break;
    case 3:
      // std::to_string gives six decimals for a float, which is why the cases expect "0.250000".
      value = std::to_string(*ld.float_link);
      break;
  }
  // *ld.source indexes this array. For example, "--report=false" renders as "false/cmd".
  static const char* const sources[] = {"default", "file", "cmd"};
  return value + "/" + sources[*ld.source];
}

// Renders the default value the way state() renders the current one, with "default" as the source.
// Type codes other than 0 to 2 are treated as float.
std::string defaultState(const LinkageData& ld) {
  switch (ld.type) {
    case 0:
      return std::string(ld.default_bool ? "true" : "false") + "/default";
    case 1:
      return ld.default_str + "/default";
    case 2:
      return std::to_string(ld.default_int) + "/default";
    default:
      return std::to_string(ld.default_float) + "/default";
  }
}

// storage owns the strings and argv points into them. storage must therefore not change between
// prepare() and rest().
struct Parse {
  TempDir dir;
  std::vector<std::string> storage;
  std::vector<const char*> argv;
  int argc = 0;

  std::string file;

  // Settings lines (none: no file) and the command line behind "prog".
  void prepare(const std::vector<std::string>& settings, const std::vector<std::string>& args) {
    file.clear();
    if (!settings.empty()) {
      std::string text;
      for (const std::string& line : settings) text += line + "\n";
      dir.write("settings", text);
      file = dir / "settings";
    }
    // argv[0] is "prog", as in a real command line. argc counts it and does not count the trailing
    // null.
    storage = {"prog"};
    storage.insert(storage.end(), args.begin(), args.end());
    argv.clear();
    for (const std::string& s : storage) argv.push_back(s.c_str());
    argv.push_back(nullptr);
    argc = static_cast<int>(storage.size());
  }

  void parse() {
    const char** p = argv.data();
    // initFlags receives the addresses of argc and of a pointer into the argv vector, so rest()
    // sees what the parser left behind. With no settings lines, file stays empty.
    initFlags(&argc, &p, 0, file);
  }

  std::vector<std::string> rest() const {
    std::vector<std::string> out;
    // The parser compacts argv in place. Flags it consumed are removed, the rest move up, and a
    // null must still sit at argv[argc].
    for (int i = 0; i < argc; ++i) out.push_back(argv[i]);
    EXPECT_EQ(argv[argc], nullptr);
    return out;
  }
};

struct FlagCase {
  std::vector<std::string> settings;
  std::vector<std::string> args;
  std::map<std::string, std::string> changed;  // every other flag stays at its default
  std::vector<std::string> rest;               // the vector after parsing, behind "prog"
};

}  // namespace

TEST(Flags, CommandLinesAndSettingsLines) {
  // Reading the cases: canonisation ignores case, '-', '_' and '2'. The value is everything after
  // the first '='. The command line overrides the settings file. A non-numeric value reads as 0.
  // Parsing stops at the first argument that is not a flag, so "extra" and everything after it are
  // left in place.
  const FlagCase cases[] = {
      {{}, {}, {}, {}},
      {{}, {"--addr2line"}, {{"addrline", "true/cmd"}}, {}},
      {{}, {"--addrline"}, {{"addrline", "true/cmd"}}, {}},
      {{}, {"--ADDR-2-LINE"}, {{"addrline", "true/cmd"}}, {}},
      {{}, {"--add_r2line=true"}, {{"addrline", "true/cmd"}}, {}},
      {{}, {"--noreport"}, {{"report", "false/cmd"}}, {}},
      {{}, {"--no-report"}, {{"report", "false/cmd"}}, {}},
      {{}, {"--NOREPORT"}, {{"report", "false/cmd"}}, {}},
      {{}, {"--report=false"}, {{"report", "false/cmd"}}, {}},
      {{}, {"--report=true"}, {{"report", "true/cmd"}}, {}},
      {{"noreport"}, {}, {{"report", "false/file"}}, {}},
      {{"# comment only", "", "  addr2line  # symbols"}, {}, {{"addrline", "true/file"}}, {}},
      {{"report=false"}, {"--report"}, {{"report", "true/cmd"}}, {}},
      {{"title=from file"}, {"--title=a=b"}, {{"title", "a=b/cmd"}}, {}},
      {{}, {"--level=42", "--scale=0.25"}, {{"level", "42/cmd"}, {"scale", "0.250000/cmd"}}, {}},
      {{}, {"--level=many", "--scale=x"}, {{"level", "0/cmd"}, {"scale", "0.000000/cmd"}}, {}},
      {{}, {"--level=5000"}, {{"level", "100/cmd"}}, {}},
      {{}, {"--n_oise"}, {{"noise", "true/cmd"}}, {}},
      {{},
       {"--addr2line", "extra", "--report=false"},
       {{"addrline", "true/cmd"}},
       {"extra", "--report=false"}},
      {{}, {"extra", "--addr2line"}, {}, {"extra", "--addr2line"}},
      {{},
       {"--title=\xc3\xa9t\xc3\xa9", "--\xc3\xa9level=7"},
       {{"title", "\xc3\xa9t\xc3\xa9/cmd"}, {"level", "7/cmd"}},
       {}},
  };
  Parse parse;
  for (const FlagCase& c : cases) {
    std::string where =
        ::testing::PrintToString(c.settings) + " " + ::testing::PrintToString(c.args);
    parse.prepare(c.settings, c.args);
    parse.parse();
    // The loop covers every registered flag, so a case fails if any flag left out of `changed` has
    // moved from its default value or source.
    for (const auto& entry : getLinkageSingleton()) {
      auto changed = c.changed.find(entry.first);
      std::string expected =
          changed != c.changed.end() ? changed->second : defaultState(entry.second);
      EXPECT_EQ(state(entry.first), expected) << entry.first << " for " << where;
    }
    std::vector<std::string> rest = {"prog"};
    rest.insert(rest.end(), c.rest.begin(), c.rest.end());
    EXPECT_EQ(parse.rest(), rest) << where;
  }
}

TEST(Flags, MalformedFlagsFailWithTheCheckText) {
  struct Bad {
    std::vector<std::string> settings;
    std::vector<std::string> args;
    const char* message;
  };
  // "--noise" is read as a negation followed by "ise", and "ise" is unknown. "--n_oise" in the
  // table reaches the flag noise, so the negation prefix is taken from the raw text before
  // canonising. A settings line keeps any leading "--".
  const Bad cases[] = {
      {{}, {"--noreport=false"}, "Error at fendle/args.cpp:[0-9]+ - !eq \\|\\| !isBoolNo"},
      {{},
       {"--report=yes"},
       "Error at fendle/args.cpp:[0-9]+ - !eq \\|\\| string\\(eq\\) == \"true\" \\|\\| "
       "string\\(eq\\) == \"false\""},
      {{"report = false"}, {}, "string\\(eq\\) == \"false\""},
      {{"--noreport"}, {}, "Invalid commandline argument --noreport\n.*- 0\n"},
      {{}, {"--"}, "Invalid commandline argument \n.*Error at fendle/args.cpp:[0-9]+ - 0\n"},
      {{}, {"--bogus=1"}, "Invalid commandline argument bogus=1\n"},
      {{}, {"--noise"}, "Invalid commandline argument ise\n"},
      {{}, {"--notitle=x"}, "Error at fendle/args.cpp:[0-9]+ - !isBoolNo && eq"},
      {{}, {"--title"}, "!isBoolNo && eq"},
      {{}, {"--level"}, "!isBoolNo && eq"},
      {{}, {"--noscale=2"}, "!isBoolNo && eq"},
  };
  for (const Bad& c : cases) {
    // The leading "noreport" keeps the crash path from leaving a dump behind.
    std::vector<std::string> settings = {"noreport"};
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    Parse parse;
    parse.prepare(settings, c.args);
    // EXPECT_EXIT runs the parse in a child process, so the SIGKILL ends only the child. The
    // message is a regular expression matched against its standard error.
    EXPECT_EXIT(parse.parse(), ::testing::KilledBySignal(SIGKILL), c.message)
        << ::testing::PrintToString(c.args);
  }
}

TEST(Flags, MissingSettingsFileIsIgnored) {
  const char* argv[] = {"prog", "--noreport", nullptr};
  const char** p = argv;
  int argc = 2;
  // A settings file that does not exist is skipped without error, and the command line is still
  // parsed.
  initFlags(&argc, &p, 0, "no/such/settings");
  EXPECT_FALSE(FLAGS_report);
  EXPECT_EQ(argc, 1);
}

TEST(Flags, IgnoredArgumentsPrecedeTheFlags) {
  const char* argv[] = {"prog", "first", "--level=9", "tail", nullptr};
  const char** p = argv;
  int argc = 4;
  // With 1 ignored argument, "first" stays in argv[1]. "--level=9" is consumed and "tail" moves up
  // to argv[2].
  initFlags(&argc, &p, 1, "");
  EXPECT_EQ(FLAGS_level, 9);
  ASSERT_EQ(argc, 3);
  EXPECT_STREQ(argv[1], "first");
  EXPECT_STREQ(argv[2], "tail");
  EXPECT_EQ(argv[3], nullptr);
}

TEST(Flags, NamesThatCanoniseAlikeShareTheLaterRecord) {
  const char* argv[] = {"prog", "--twin", nullptr};
  const char** p = argv;
  int argc = 2;
  initFlags(&argc, &p, 0, "");
  EXPECT_TRUE(FLAGS_t_win);
  EXPECT_FALSE(FLAGS_twin);
  // The description is taken from the later definition, t_win.
  EXPECT_EQ(getFlagDescriptions().at("twin"), "second twin");
}

TEST(Flags, DescriptionsListCanonicalNames) {
  std::map<std::string, std::string> descriptions = getFlagDescriptions();
  EXPECT_EQ(descriptions.at("addrline"), "Call addr2line for stack traces");
  EXPECT_EQ(descriptions.at("report"), "Attempt to report errors");
  EXPECT_EQ(descriptions.count("addr2line"), 0u);
  // Only letters survive canonize, lower-cased: the leading non-ASCII bytes, '-', '_', '2' and the
  // space are all dropped.
  EXPECT_EQ(canonize("\xc3\xa9-Add_R2 line"), "addrline");
}

TEST(Flags, HooksRunByPriorityThenRegistration) {
  const char* argv[] = {"prog", "--level=4", nullptr};
  const char** p = argv;
  int argc = 2;
  hook_order.clear();
  // initProgram runs the hooks and parses the flags. argc drops to 1 once "--level=4" is consumed.
  initProgram(&argc, &p);
  EXPECT_EQ(hook_order, (std::vector<std::string>{"-5", "5a", "5b"}));
  EXPECT_EQ(FLAGS_level, 4);
  EXPECT_EQ(argc, 1);
}

// Key/value files for scripts: the reader that refuses damaged blocks instead
// of failing a check, and ReadKeyValueFile / WriteKeyValueFile on real files.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <sstream>
#include <string>

#include "fendle/bind/Bindings.h"
#include "fendle/parse.h"
#include "support/Process.h"

using testing_support::readFile;
using testing_support::TempDir;

namespace {

// Each block the fatal reader getkvData accepts must come back from safegetkvData as kBlock with
// the same category, entries and first and last line numbers. The text mixes comment lines, blank
// lines, a trailing comment, a repeated key, a key with no '=', blanks around '=', a CR before the
// newline and a final "}" with no newline.
TEST(SafeKvData, ReadsWhatGetkvDataReads) {
  const std::string text =
      "# data\n\nitems {\n  a=1 # first\n  a=2\n  b\n}\n"
      "\nmore {\n  =x\n  a==b\n  c = d \r\n}";
  // The readers get separate streams over the same text, so each one consumes its own copy.
  std::istringstream fatal(text), safe(text);
  kvData expected, data;
  int fatal_first = 0, fatal_last = 0, first = 0, last = 0;
  std::string problem;
  // The loop ends when the fatal reader runs out of blocks. The safe reader's problem text is
  // printed if it refuses a block the fatal reader took.
  while (getkvData(fatal, &expected, &fatal_first, &fatal_last)) {
    ASSERT_EQ(safegetkvData(safe, &data, &first, &last, &problem), KvRead::kBlock) << problem;
    EXPECT_EQ(data.category, expected.category);
    EXPECT_EQ(data.kv, expected.kv);
    EXPECT_EQ(first, fatal_first);
    EXPECT_EQ(last, fatal_last);
  }
  // Once the blocks are exhausted, the safe reader reports kEnd, not kMalformed. It leaves data
  // emptied (no category, isDone) and problem empty.
  EXPECT_EQ(safegetkvData(safe, &data, &first, &last, &problem), KvRead::kEnd);
  EXPECT_TRUE(data.category.empty() && data.isDone());
  EXPECT_TRUE(problem.empty());
}

TEST(SafeKvData, RefusesAMalformedBlockAndSaysWhere) {
  const std::pair<std::string, std::string> cases[] = {
      {"items{\n}\n", "line 1: a block starts with its name and \"{\""},
      {"\n# note\nmy items {\n}\n", "line 3: a block starts with its name and \"{\""},
      {"items [\n}\n", "line 1: a block starts with its name and \"{\""},
      {"items {\n  a=1\n  a=b=c\n}\n", "line 3: an entry with more than one '='"},
      {"items {\n  =\n}\n", "line 2: an entry without a key"},
      {"items {\n  a=1\n\n", "line 3: block \"items\" is not closed"},
      {"ok {\n}\n\nitems {\n", "line 4: block \"items\" is not closed"},
      {std::string("\0\xff\x01 {\n=\n", 8), "line 2: an entry without a key"},
      {"}\n", "line 1: a block starts with its name and \"{\""},
  };
  for (const auto& [text, expected] : cases) {
    std::istringstream in(text);
    kvData data;
    std::string problem;
    int first = 0, last = 0;
    KvRead read;
    // Good blocks before the fault, such as "ok", are read and discarded here, so the checks see
    // the first result that is not kBlock.
    while ((read = safegetkvData(in, &data, &first, &last, &problem)) == KvRead::kBlock) {
    }
    EXPECT_EQ(read, KvRead::kMalformed) << text;
    EXPECT_EQ(problem, expected) << text;
    // A refused block leaves data cleared, just as reaching the end does.
    EXPECT_TRUE(data.category.empty() && data.isDone()) << text;
  }
}

// A Lua state with the key/value functions, and a folder for their files.
class KeyValueFiles : public ::testing::Test {
 protected:
  // The global "folder" holds the temporary directory's path with a trailing "/", so chunks can
  // build file names as folder .. "kv.txt".
  KeyValueFiles() : L(luaL_newstate()) {
    luaL_openlibs(L);
    fendle_bind_key_value_files(L);
    lua_pushstring(L, (folder.path() + "/").c_str());
    lua_setglobal(L, "folder");
  }
  ~KeyValueFiles() override { lua_close(L); }

  // Runs a chunk; returns its error message, or "" when it ran.
  std::string run(const std::string& chunk) {
    // luaL_dostring returns 0 on success. On failure the error message is on top of the stack and
    // is popped so the stack stays balanced.
    if (luaL_dostring(L, chunk.c_str()) == 0) return "";
    std::string message = lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
  }
  std::string global(const char* name) {
    lua_getglobal(L, name);
    // A nil global is reported as the text "nil". A number is accepted too, since luaL_checkstring
    // converts it.
    std::string value = lua_isnil(L, -1) ? "nil" : luaL_checkstring(L, -1);
    lua_pop(L, 1);
    return value;
  }

  // Declared before L, so it is constructed before the constructor body reads its path.
  TempDir folder;
  lua_State* L;
};

// The round trip covers a repeated category, an empty values table, a value spanning lines with an
// empty middle line and leading blanks, an empty value, a key ending in a blank and a value
// starting with one. Keys are compared in both directions by counting up over the read block and
// down over the written one.
TEST_F(KeyValueFiles, WrittenBlocksReadBackUnchanged) {
  ASSERT_EQ(run(R"(
    written = {{category = "options", values = {volume = "80", name = "Ada Lovelace"}},
               {category = "notes", values = {text = "first\n\n  third", empty = "", ["c "] = " d"}},
               {category = "options", values = {}}}
    ok = tostring(WriteKeyValueFile(folder .. "kv.txt", written))
    local read, problem = ReadKeyValueFile(folder .. "kv.txt")
    assert(read, problem)
    assert(#read == #written, "block count")
    for i, block in ipairs(written) do
      assert(read[i].category == block.category, "category " .. i)
      local n = 0
      for key, value in pairs(read[i].values) do
        assert(block.values[key] == value, key .. " = '" .. value .. "'")
        n = n + 1
      end
      for key in pairs(block.values) do n = n - 1 end
      assert(n == 0, "keys of block " .. i)
    end
  )"),
            "");
  EXPECT_EQ(global("ok"), "true");
  // 44 characters are exactly the first block: 10 for "options {\n", 20 for the name line, 12 for
  // the volume line, 2 for "}\n". The expected text shows keys written in sorted order, name
  // before volume.
  EXPECT_EQ(readFile(folder / "kv.txt").substr(0, 44),
            "options {\n  name=Ada Lovelace\n  volume=80\n}\n");
  // No "kv.txt.new" file is left in the folder after the write.
  EXPECT_FALSE(testing_support::fileExists(folder / "kv.txt.new"));
}

// A damaged or absent file is not a Lua error: the read returns nil and a reason prefixed with the
// file's path. The 2 << 20 bytes of 'x' are refused for size, so that message carries no line
// number.
TEST_F(KeyValueFiles, ADamagedOrMissingFileIsRefusedWithItsReason) {
  const std::pair<std::string, std::string> cases[] = {
      {"options {\n  volume=80\n  name=a=b\n}\n",
       "kv.txt, line 3: an entry with more than one '='"},
      {"options {\n  volume=80\n", "kv.txt, line 2: block \"options\" is not closed"},
      {"\x89PNG\r\n\x1a\n", "kv.txt, line 1: a block starts with its name and \"{\""},
      {std::string(2 << 20, 'x'), "kv.txt: larger than a key/value file may be"},
  };
  for (const auto& [text, expected] : cases) {
    folder.write("kv.txt", text);
    ASSERT_EQ(run("blocks, problem = ReadKeyValueFile(folder .. 'kv.txt')"), "");
    EXPECT_EQ(global("blocks"), "nil");
    EXPECT_EQ(global("problem"), folder / expected);
  }
  ASSERT_EQ(run("blocks, problem = ReadKeyValueFile(folder .. 'absent.txt')"), "");
  EXPECT_EQ(global("blocks"), "nil");
  EXPECT_EQ(global("problem"), folder / "absent.txt: No such file or directory");
  // Passing the folder itself is refused with its own reason.
  ASSERT_EQ(run("blocks, problem = ReadKeyValueFile(folder)"), "");
  EXPECT_EQ(global("problem"), folder.path() + "/: is a folder");

  // A file with only a comment is valid and reads as an empty list.
  folder.write("kv.txt", "# nothing yet\n");
  ASSERT_EQ(run("blocks = ReadKeyValueFile(folder .. 'kv.txt') count = tostring(#blocks)"), "");
  EXPECT_EQ(global("count"), "0");
}

// Each refused value raises an argument error for argument 2 that names the block, and where
// relevant the key, and why. Writing stops before the file is touched, as the check on "kept" at
// the end shows.
TEST_F(KeyValueFiles, ValuesTheFormatCannotHoldRaiseAnErrorAndWriteNothing) {
  folder.write("kv.txt", "kept {\n}\n");
  // '\195\169' is Lua decimal escapes for two bytes outside printable ASCII. A numeric key or a
  // table with a non-list key is refused like a bad value.
  const std::pair<const char*, const char*> cases[] = {
      {"{{category = 'c', values = {k = 'a=b'}}}", "block 1, key \"k\": the value holds '='"},
      {"{{category = 'c', values = {k = 'a#b'}}}", "block 1, key \"k\": the value holds '#'"},
      {"{{category = 'c', values = {k = 'a\\tb'}}}",
       "block 1, key \"k\": the value holds a character other than printable ASCII"},
      {"{{category = 'c', values = {k = '\\195\\169'}}}",
       "block 1, key \"k\": the value holds a character other than printable ASCII"},
      {"{{category = 'c', values = {k = 'a \\nb'}}}",
       "block 1, key \"k\": a line of the value ends in a blank"},
      {"{{category = 'c', values = {k = 3}}}",
       "block 1, key \"k\": the value is a number, not a string"},
      {"{{category = 'c', values = {}}, {category = 'c', values = {[1] = 'x'}}}",
       "block 2: a key is not a string"},
      {"{{category = 'c', values = {['a=b'] = 'x'}}}", "block 1, key \"a=b\": the key holds '='"},
      {"{{category = 'c', values = {[''] = 'x'}}}",
       "block 1, key \"\": the key is empty or starts with a blank"},
      {"{{category = 'c', values = {[' k'] = 'x'}}}",
       "block 1, key \" k\": the key is empty or starts with a blank"},
      {"{{category = 'two words', values = {}}}", "block 1: the category holds a blank"},
      {"{{category = 'a#b', values = {}}}", "block 1: the category holds '#'"},
      {"{{category = '', values = {}}}", "block 1: the category is not a string of one word"},
      {"{{values = {}}}", "block 1: the category is not a string of one word"},
      {"{{category = 'c'}}", "block 1: values is not a table"},
      {"{'c'}", "block 1 is not a table"},
      {"{options = {category = 'c', values = {}}}", "the blocks are not a list"},
  };
  for (const auto& [blocks, expected] : cases) {
    std::string message = run(std::string("WriteKeyValueFile(folder .. 'kv.txt', ") + blocks + ")");
    EXPECT_NE(message.find(expected), std::string::npos) << blocks << "\n" << message;
    EXPECT_NE(message.find("bad argument #2 to 'WriteKeyValueFile'"), std::string::npos) << message;
  }
  // A string where the block list should be fails with "No matching overload" instead of the
  // per-block messages.
  EXPECT_NE(run("WriteKeyValueFile(folder .. 'kv.txt', 'c')").find("No matching overload"),
            std::string::npos);
  EXPECT_EQ(readFile(folder / "kv.txt"), "kept {\n}\n");
}

// A file that cannot be opened for writing gives nil and the system's reason instead of raising.
TEST_F(KeyValueFiles, AFileThatCannotBeWrittenGivesNilAndTheReason) {
  ASSERT_EQ(run("ok, problem = WriteKeyValueFile(folder .. 'absent/kv.txt', {})"), "");
  EXPECT_EQ(global("ok"), "nil");
  EXPECT_EQ(global("problem"), folder / "absent/kv.txt: No such file or directory");
}

}  // namespace

/*
 * Tests the text block format that getkvData reads and stringFromKvData writes, plus the kvData
 * accessors. A block is a category line ending in "{", then key=value lines, then "}". Repeated
 * keys join into one value with newlines, and a key with no "=" reads as empty. The writer test
 * feeds the writer's output back into the reader. The death tests match the fatal message of a
 * failed check against a pattern that failedCheck builds from the check's condition text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "fendle/parse.h"

namespace {

// Builds a regex for the fatal message of a failed check: the fendle source file and line, then
// the condition text. Each regex metacharacter in the condition is escaped, so "kv.count(key)"
// becomes "kv\.count\(key\)" and matches only literally.
std::string failedCheck(const std::string& condition) {
  std::string re = "Error at fendle/[a-z_]+\\.cpp:[0-9]+ - ";
  for (char c : condition) {
    if (strchr("\\^$.|?*+()[]{}", c)) re += '\\';
    re += c;
  }
  return re;
}

// Passes null for both line counters; the death test below shows that passing only one of them is
// fatal.
kvData readOne(const std::string& text) {
  std::istringstream in(text);
  kvData data;
  getkvData(in, &data, nullptr, nullptr);
  return data;
}

// Builds a kvData directly, without the parser, so the writer can be given values the reader would
// never produce.
kvData record(const std::string& category, std::map<std::string, std::string> kv) {
  kvData data;
  data.category = category;
  data.kv = std::move(kv);
  return data;
}

// First block: comment and blank lines are skipped, and " # first" is cut from the value. The two
// "a" lines join as "1\n2", and a bare "b" gets an empty value. The counters give the opening line
// (3) and the closing line (7).
TEST(KvData, ReadsBlocksWithCommentsContinuationsAndLineSpans) {
  std::istringstream in(
      "# data\n\nitems {\n  a=1 # first\n  a=2\n  b\n}\n"
      "\nmore {\n  =x\n  a==b\n  c = d \r\n  e=\xc3\xa9\n}");
  kvData data;
  int linenum = 0, endline = 0;
  ASSERT_TRUE(getkvData(in, &data, &linenum, &endline));
  EXPECT_EQ(data.category, "items");
  EXPECT_EQ(data.kv, (std::map<std::string, std::string>{{"a", "1\n2"}, {"b", ""}}));
  EXPECT_EQ(linenum, 3);
  EXPECT_EQ(endline, 7);

  // Second block: "=x" gives key "x" with an empty value, and "a==b" splits into "a" and "b". In
  // "c = d \r", the trailing space and carriage return are dropped but the spaces around "=" stay.
  // The last "}" needs no newline after it.
  ASSERT_TRUE(getkvData(in, &data, &linenum, &endline));
  EXPECT_EQ(data.category, "more");
  EXPECT_EQ(data.kv, (std::map<std::string, std::string>{
                         {"x", ""}, {"a", "b"}, {"c ", " d"}, {"e", "\xc3\xa9"}}));
  EXPECT_EQ(linenum, 9);
  EXPECT_EQ(endline, 14);

  // At the end of the stream the call returns false and leaves data cleared, with an empty
  // category and no keys.
  EXPECT_FALSE(getkvData(in, &data, &linenum, &endline));
  EXPECT_TRUE(data.category.empty());
  EXPECT_TRUE(data.isDone());
}

TEST(KvDataDeathTest, MalformedInputIsFatal) {
  // The cases, in order: no space before "{", a category with a space, an opener other than "{",
  // "a=b=c" splitting into three tokens, a lone "=" giving none, and input that ends before "}"
  // fails an unconditional check.
  const std::pair<const char*, const char*> cases[] = {
      {"items{\n}\n", "tok.size() == 2"},
      {"my items {\n}\n", "tok.size() == 2"},
      {"items [\n}\n", "tok[1] == \"{\""},
      {"items {\n  a=b=c\n}\n", "tok.size() == 1 || tok.size() == 2"},
      {"items {\n  =\n}\n", "tok.size() == 1 || tok.size() == 2"},
      {"items {\n  a=1\n", "0"},
  };
  for (auto [text, condition] : cases) EXPECT_DEATH(readOne(text), failedCheck(condition)) << text;
  int linenum = 0;
  std::istringstream in("");
  kvData data;
  // A line counter without an end counter is fatal, even on empty input.
  EXPECT_DEATH(getkvData(in, &data, &linenum, nullptr), failedCheck("!linenum == !endline"));
}

TEST(KvData, WriterOutputReadsBackUnchanged) {
  // The keys and values cover multi-line values, leading spaces, blank lines inside a value, an
  // empty value, a trailing space in a key, and keys that are "}" or contain a space. Each of them
  // must survive the round trip.
  const kvData block = record("items", {{"a", "1\n2"},
                                        {"b", "  lead"},
                                        {"c ", "x\n\ny"},
                                        {"e", ""},
                                        {"f", "\nz\n"},
                                        {"}", "close"},
                                        {"g h", "{ }"}});
  const std::string text = stringFromKvData(block);
  // The first 25 characters show a two-line value written as two lines of the same key, and "b"
  // written with a space after "=".
  EXPECT_EQ(text.substr(0, 25), "items {\n  a=1\n  a=2\n  b= ");
  kvData back = readOne(text);
  EXPECT_EQ(back.category, block.category);
  EXPECT_EQ(back.kv, block.kv);
  // A record with no keys writes just its opening and closing lines.
  EXPECT_EQ(stringFromKvData(record("x", {})), "x {\n}\n");
}

TEST(KvDataDeathTest, WriterRefusesWhatCannotReadBack) {
  // Each case is rejected: tabs or non-ASCII bytes, "=" or "#" in a key, value or category, a
  // value line ending in a space, an empty key or one starting with a space, a newline in a key,
  // and an empty category or one with a space.
  const std::pair<kvData, const char*> cases[] = {
      {record("c", {{"k", "a\tb"}}), "0"},
      {record("c", {{"k", "\xc3\xa9"}}), "0"},
      {record("c", {{"k", "a=b"}}), "remu[i][j] != '='"},
      {record("c", {{"k", "a#b"}}), "remu[i][j] != '#'"},
      {record("c", {{"k", "trailing "}}), "line.empty() || line.back() != ' '"},
      {record("c", {{"k=1", "v"}}), "remu[i][j] != '='"},
      {record("c", {{"#k", "v"}}), "remu[i][j] != '#'"},
      {record("c", {{"", "v"}}), "!key.empty() && key[0] != ' '"},
      {record("c", {{" k", "v"}}), "!key.empty() && key[0] != ' '"},
      {record("c", {{"k\n", "v"}}), "0"},
      {record("two words", {}),
       "!data.category.empty() && data.category.find(' ') == std::string::npos"},
      {record("", {}), "!data.category.empty() && data.category.find(' ') == std::string::npos"},
      {record("a#b", {}), "remu[i][j] != '#'"},
  };
  // debugOutput labels a failing case, since the writer cannot print these records.
  for (const auto& [data, condition] : cases)
    EXPECT_DEATH(stringFromKvData(data), failedCheck(condition)) << data.debugOutput();
}

TEST(KvData, Accessors) {
  kvData data = record("items", {{"a", "1"}, {"b", "2"}});
  // debugOutput quotes the category, then every pair as { "key" -> "value" } followed by ", ".
  EXPECT_EQ(data.debugOutput(), "\"items\" : { \"a\" -> \"1\" }, { \"b\" -> \"2\" }, ");
  EXPECT_EQ(data.read("a"), "1");
  EXPECT_EQ(data.saferead("b"), "2");
  // saferead returns a placeholder naming the missing key instead of dying.
  EXPECT_EQ(data.saferead("zz"), "(missing key zz)");
  EXPECT_FALSE(data.isDone());
  // consume returns the value and removes the key, so after both keys are consumed isDone holds
  // and shouldBeDone passes.
  EXPECT_EQ(data.consume("a"), "1");
  EXPECT_EQ(data.consume("b"), "2");
  EXPECT_TRUE(data.isDone());
  data.shouldBeDone();
}

TEST(KvDataDeathTest, MissingOrLeftoverKeysAreFatal) {
  kvData data = record("items", {{"a", "1"}});
  // Before the check fails, a missing key prints the whole block in the written layout.
  EXPECT_DEATH(data.read("zz"), "Couldn't find key zz in kvdata items \\{\n  a=1\n\\}\n(.|\n)*" +
                                    failedCheck("kv.count(key)"));
  EXPECT_DEATH(data.shouldBeDone(), failedCheck("isDone()"));
  data.consume("a");
  // A consumed key is gone, so a second consume fails its count check.
  EXPECT_DEATH(data.consume("a"), "Failed to read key \"a\" in object \"items\"(.|\n)*" +
                                      failedCheck("kv.count(key) == 1"));
  // A record that cannot be written still names its keys when a read fails.
  kvData utf8 = record("items", {{"k", "\xc3\xa9"}});
  EXPECT_DEATH(utf8.read("zz"), "k=\xc3\xa9(.|\n)*" + failedCheck("kv.count(key)"));
}

}  // namespace

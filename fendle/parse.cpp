/*
 * Reads and writes the key/value block format. getLineStripped yields the next non-empty line with
 * '#' comments and surrounding blanks removed, and both block readers build on it, splitting the
 * header at spaces and each entry at '='. getkvData fails a check on malformed text while
 * safegetkvData reports it; both go through addEntry, so a repeated key joins into one multi-line
 * value. stringFromKvData first checks that a block would read back unchanged, then formatKvData
 * writes one entry line per value line. The kvData accessors read single keys, or read and remove
 * them.
 */
#include "fendle/parse.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "fendle/debug.h"

// Skips lines that end up empty and counts every line read, comments and blanks included, so
// *linecount stands on the returned line: from 3, reading "# c" then "  a=1 # x" gives 5 and
// "a=1".
std::istream& getLineStripped(std::istream& in, std::string* line, int* linecount) {
  while (std::getline(in, *line)) {
    if (linecount) ++*linecount;
    // find gives npos when there is no '#', so min clamps the position to the size and nothing is
    // erased.
    line->erase(std::min(line->find('#'), line->size()));
    size_t end = line->size();
    while (end > 0 && isspace(static_cast<unsigned char>((*line)[end - 1]))) --end;
    size_t begin = 0;
    while (begin < end && isspace(static_cast<unsigned char>((*line)[begin]))) ++begin;
    *line = line->substr(begin, end - begin);
    if (!line->empty()) break;
  }
  return in;
}

std::vector<std::string> tokenize(const std::string& s, const std::string& delimiters) {
  std::vector<std::string> tokens;
  size_t begin = s.find_first_not_of(delimiters);
  // At the last token end is npos, and substr with npos - begin still reaches the string's end;
  // find_first_not_of from npos then ends the loop. Runs of delimiters give no empty tokens: "  a
  // b" gives "a", "b".
  while (begin != std::string::npos) {
    size_t end = s.find_first_of(delimiters, begin);
    tokens.push_back(s.substr(begin, end - begin));
    begin = s.find_first_not_of(delimiters, end);
  }
  return tokens;
}

std::vector<std::string> tokenize_withempty(const std::string& s, const std::string& delimiters) {
  std::vector<std::string> tokens;
  // Only the text before an embedded NUL is split.
  size_t length = std::min(s.find('\0'), s.size());
  size_t begin = 0;
  for (size_t i = 0; i < length; i++) {
    if (delimiters.find(s[i]) == std::string::npos) continue;
    tokens.push_back(s.substr(begin, i - begin));
    begin = i + 1;
  }
  // A trailing piece is added only when it is non-empty: "a,,b" gives "a", "", "b", but "a,b,"
  // gives just "a", "b".
  if (begin < length) tokens.push_back(s.substr(begin, length - begin));
  return tokens;
}

int fromHex(char c) {
  // Either case is accepted; any other character is a failed check.
  c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  CHECK(0);
}

std::vector<int> sti(const std::vector<std::string>& v) {
  std::vector<int> out;
  out.reserve(v.size());
  // atoi gives 0 for text that is not a number, so such an entry reads the same as "0".
  for (const std::string& s : v) out.push_back(atoi(s.c_str()));
  return out;
}

std::vector<float> stf(const std::vector<std::string>& v) {
  std::vector<float> out;
  out.reserve(v.size());
  for (const std::string& s : v) out.push_back(static_cast<float>(atof(s.c_str())));
  return out;
}

namespace {

// Every character written must read back unchanged: printable ASCII other than
// the key separator and the comment mark.
void checkWritable(const std::vector<std::string>& remu) {
  for (size_t i = 0; i < remu.size(); i++) {
    for (size_t j = 0; j < remu[i].size(); j++) {
      CHECK(remu[i][j] != '=');
      CHECK(remu[i][j] != '#');
      // Control characters fail here, and so do bytes above 126, which are negative where char is
      // signed.
      if (remu[i][j] < 32 || remu[i][j] > 126) CHECK(0);
    }
  }
}

// The value's lines, empty ones included: "x\n\ny" is "x", "", "y".
std::vector<std::string> valueLines(const std::string& value) {
  std::vector<std::string> lines;
  size_t begin = 0;
  // Each newline ends one line, and the text after the last newline is pushed too, even when
  // empty: "a\n" gives "a", "".
  for (size_t end; (end = value.find('\n', begin)) != std::string::npos; begin = end + 1)
    lines.push_back(value.substr(begin, end - begin));
  lines.push_back(value.substr(begin));
  return lines;
}

std::string formatKvData(const kvData& data) {
  std::string out = data.category + " {\n";
  for (const auto& [key, value] : data.kv) {
    // Each value line becomes its own key=line entry, and addEntry joins them back with newlines
    // on reading; a value ending in a newline writes a last "key=" line.
    for (const std::string& line : valueLines(value)) out += "  " + key + "=" + line + "\n";
  }
  return out + "}\n";
}

// An entry line's key and value: a key repeated in a block continues its value.
void addEntry(kvData* out, const std::vector<std::string>& tok) {
  const std::string value = tok.size() == 2 ? tok[1] : std::string();
  auto [entry, inserted] = out->kv.emplace(tok[0], value);
  // A repeated key appends with a newline: "t=a" then "t=b" give "a\nb".
  if (!inserted) entry->second += "\n" + value;
}

KvRead refuse(kvData* out, std::string* problem, int line, const std::string& what) {
  // Clearing *out means a refused block never leaves half-read data behind.
  out->kv.clear();
  out->category.clear();
  *problem = StringPrintf("line %d: %s", line, what.c_str());
  return KvRead::kMalformed;
}

}  // namespace

std::istream& getkvData(std::istream& in, kvData* out, int* linenum, int* endline) {
  // Line counting is all or nothing: only one of the two counters is a failed check.
  CHECK(!linenum == !endline);
  // The header's count starts from where the previous block's closing line was.
  if (linenum) *linenum = *endline;
  out->kv.clear();
  out->category.clear();

  std::string line;
  getLineStripped(in, &line, linenum);
  if (linenum) *endline = *linenum;
  // This check comes after *endline is set, so at the end of input both counters stand at the last
  // line read.
  if (!in) return in;

  std::vector<std::string> tok = tokenize(line, " ");
  CHECK(tok.size() == 2);
  CHECK(tok[1] == "{");
  out->category = tok[0];

  while (true) {
    // Input that ends before "}" is a failed check.
    if (!getLineStripped(in, &line, endline)) CHECK(0);
    if (line == "}") break;
    // tokenize drops empty pieces, so "a==b" splits into "a", "b" just like "a=b".
    tok = tokenize(line, "=");
    CHECK(tok.size() == 1 || tok.size() == 2);
    addEntry(out, tok);
  }
  return in;
}

KvRead safegetkvData(std::istream& in, kvData* out, int* linenum, int* endline,
                     std::string* problem) {
  // Both counters are required here, because the problem message names a line and the next call
  // starts from *endline.
  CHECK(linenum && endline);
  *linenum = *endline;
  out->kv.clear();
  out->category.clear();

  std::string line;
  getLineStripped(in, &line, linenum);
  *endline = *linenum;
  if (!in) return KvRead::kEnd;

  std::vector<std::string> tok = tokenize(line, " ");
  if (tok.size() != 2 || tok[1] != "{")
    return refuse(out, problem, *linenum, "a block starts with its name and \"{\"");
  out->category = tok[0];

  // End of input before "}" leaves the loop and falls through to the refusal for an unclosed
  // block.
  while (getLineStripped(in, &line, endline)) {
    if (line == "}") return KvRead::kBlock;
    tok = tokenize(line, "=");
    // A line made only of '=' characters, such as "==", tokenizes to nothing.
    if (tok.empty()) return refuse(out, problem, *endline, "an entry without a key");
    if (tok.size() > 2) return refuse(out, problem, *endline, "an entry with more than one '='");
    addEntry(out, tok);
  }
  return refuse(out, problem, *endline, "block \"" + out->category + "\" is not closed");
}

std::string stringFromKvData(const kvData& data) {
  // The header is split at blanks, entry lines are trimmed at both ends.
  checkWritable({data.category});
  // The name cannot hold a blank, because the reader splits the header at spaces.
  CHECK(!data.category.empty() && data.category.find(' ') == std::string::npos);
  for (const auto& [key, value] : data.kv) {
    checkWritable({key});
    CHECK(!key.empty() && key[0] != ' ');
    std::vector<std::string> remu = valueLines(value);
    checkWritable(remu);
    // Leading blanks on a key and trailing blanks on a value line would be stripped by
    // getLineStripped when the block is read back.
    for (const std::string& line : remu) CHECK(line.empty() || line.back() != ' ');
  }
  return formatKvData(data);
}

void kvData::shouldBeDone() const {
  CHECK(isDone());
}

const std::string& kvData::read(const std::string& key) const {
  auto entry = kv.find(key);
  if (entry == kv.end()) {
    // The whole block is logged before the check fails, so the missing key can be compared with
    // the keys that are present.
    LOG("Couldn't find key %s in kvdata %s\n", key.c_str(), formatKvData(*this).c_str());
    CHECK(kv.count(key));
  }
  return entry->second;
}

std::string kvData::saferead(const std::string& key) const {
  auto entry = kv.find(key);
  if (entry == kv.end()) return StringPrintf("(missing key %s)", key.c_str());
  return entry->second;
}

std::string kvData::consume(const std::string& key) {
  auto entry = kv.find(key);
  if (entry == kv.end()) {
    LOG("Failed to read key \"%s\" in object \"%s\"\n", key.c_str(), category.c_str());
    CHECK(kv.count(key) == 1);
  }
  // The value is moved out before the erase. Consuming every key empties kv, which is the
  // condition shouldBeDone checks.
  std::string value = std::move(entry->second);
  kv.erase(entry);
  return value;
}

std::string kvData::debugOutput() const {
  std::string out = "\"" + category + "\" : ";
  for (const auto& [key, value] : kv) out += "{ \"" + key + "\" -> \"" + value + "\" }, ";
  return out;
}

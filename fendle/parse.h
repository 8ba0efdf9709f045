// The key/value text format: named blocks of string keys and values.
//
//   items {
//     speed=3      # a comment
//     text=first line
//     text=second line
//   }
#pragma once

#include <istream>
#include <map>
#include <string>

#include "fendle/util.h"

struct kvData {
  std::string category;
  std::map<std::string, std::string> kv;

  bool isDone() const { return kv.empty(); }
  // A key left over is a failed check.
  void shouldBeDone() const;

  // The value of key; an absent key is a failed check.
  const std::string& read(const std::string& key) const;
  // The value of key, or "(missing key <key>)".
  std::string saferead(const std::string& key) const;
  // The value of key, which is then removed; an absent key is a failed check.
  std::string consume(const std::string& key);

  std::string debugOutput() const;
};

// Reads the next block into *out; at the end of the input the stream fails and
// *out stays empty. linenum and endline are both null or both given: then
// *linenum becomes the header's line and *endline the closing line's, counted
// on from *endline, so a caller starts with *endline = 0 and reads block after
// block. Malformed text is a failed check.
std::istream& getkvData(std::istream& in, kvData* out, int* linenum, int* endline);

// What safegetkvData found.
enum class KvRead { kBlock, kEnd, kMalformed };
// getkvData for text that may be damaged: the same format and line counting
// (here both counters are required), but a malformed block is refused instead
// of failing a check. kMalformed leaves *out empty and says in *problem what is
// wrong and on which line ("line 4: ..."); the stream is then left where the
// block went wrong, so reading on is meaningless.
KvRead safegetkvData(std::istream& in, kvData* out, int* linenum, int* endline,
                     std::string* problem);
// The block as text that getkvData reads back unchanged; a block that cannot be
// written faithfully is a failed check.
std::string stringFromKvData(const kvData& data);

// Feeds arbitrary text to the key/value reader meant for damaged files: it
// must never fail a check, and a text it reads whole is read the same way by
// the strict reader.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fendle/parse.h"

namespace {

void expect(bool condition) {
  if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream safe(text);
  std::vector<kvData> blocks;
  kvData block;
  int first = 0, last = 0;
  std::string problem;
  KvRead read;
  while ((read = safegetkvData(safe, &block, &first, &last, &problem)) == KvRead::kBlock) {
    expect(first <= last);
    blocks.push_back(block);
  }
  if (read == KvRead::kMalformed) {
    expect(problem.rfind("line ", 0) == 0 && block.category.empty() && block.isDone());
    return 0;
  }
  std::istringstream strict(text);
  for (const kvData& expected : blocks) {
    expect(static_cast<bool>(getkvData(strict, &block, nullptr, nullptr)));
    expect(block.category == expected.category && block.kv == expected.kv);
  }
  expect(!getkvData(strict, &block, nullptr, nullptr));
  return 0;
}

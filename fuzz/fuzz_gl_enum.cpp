// The gl module's constant-name and mask parsers on arbitrary bytes: the scan
// must stay inside the text, and a list's value must be the OR of its names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fendle/LuaGL_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  luagl_table();
  // An exact-size heap copy, so that reading one byte past the text is caught.
  std::vector<char> text(data, data + size);
  const char* p = text.data();
  uint32_t value = get_gl_enum_text(p, size);
  uint32_t mask = str2mask(p, size);

  // A single name without commas is either a constant or an error.
  if (size > 0 && !std::memchr(p, ',', size) && value != get_enum(p, size)) std::abort();
  // A name found alone is found again at the front of a list.
  if (value != ENUM_ERROR) {
    std::vector<char> doubled(text);
    doubled.push_back(',');
    doubled.insert(doubled.end(), text.begin(), text.end());
    uint32_t again = get_gl_enum_text(doubled.data(), doubled.size());
    if ((again & value) != value) std::abort();
  }
  // A mask survives the round trip through its 16-character form.
  if (str2mask(mask2str(mask)) != (mask & 0xFFFF)) std::abort();
  return 0;
}

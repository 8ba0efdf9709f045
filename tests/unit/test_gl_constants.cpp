// The constant table of the gl module and its name and mask parsers.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "fendle/LuaGL_common.h"

namespace {

TEST(GlConstants, TableShape) {
  ASSERT_EQ(gl_constant_count, 597u);
  std::set<std::string> names;
  std::set<uint32_t> values;
  for (size_t i = 0; i < gl_constant_count; ++i) {
    names.insert(gl_constants[i].str);
    values.insert(gl_constants[i].value);
  }
  EXPECT_EQ(names.size(), 597u);
  EXPECT_EQ(values.size(), 545u);
  EXPECT_STREQ(gl_constants[0].str, "TRUE");
  EXPECT_STREQ(gl_constants[1].str, "FALSE");
  EXPECT_STREQ(gl_constants[2].str, "VERSION_1_1");
  EXPECT_STREQ(gl_constants[gl_constant_count - 21].str, "VERTEX_SHADER");
  EXPECT_STREQ(gl_constants[gl_constant_count - 1].str, "DEPTH_COMPONENT16");
  for (size_t i = 0; i < gl_constant_count; ++i) {
    if (std::string(gl_constants[i].str) == "RGBA") {
      EXPECT_STREQ(gl_constants[i + 1].str, "BGRA");
      EXPECT_EQ(gl_constants[i + 1].value, 0x80E1u);
    }
  }
}

TEST(GlConstants, ReverseNamesKeepTheFirstName) {
  luagl_table();
  const std::map<uint32_t, std::string> expected = {{0, "FALSE"},
                                                    {1, "TRUE"},
                                                    {2, "LINE_LOOP"},
                                                    {4, "TRIANGLES"},
                                                    {8, "QUAD_STRIP"},
                                                    {0x100, "ACCUM"},
                                                    {0x200, "NEVER"},
                                                    {0x400, "FRONT_LEFT"},
                                                    {0x800, "EXP"},
                                                    {0x1000, "TEXTURE_WIDTH"},
                                                    {0x2000, "S"},
                                                    {0x4000, "LIGHT0"},
                                                    {0xBF1, "LOGIC_OP"},
                                                    {0x1003, "TEXTURE_COMPONENTS"},
                                                    {0x80E1, "BGRA"},
                                                    {0x8CD5, "FRAMEBUFFER_COMPLETE"},
                                                    {0x8B31, "VERTEX_SHADER"}};
  for (const auto& [value, name] : expected) EXPECT_EQ(get_str_gl_enum(value), name) << value;
  // Every array constant from 0x8074 to 0x8093 is named without "_EXT".
  for (uint32_t v = 0x8074; v <= 0x8093; ++v) {
    std::string name = get_str_gl_enum(v);
    if (name != "ENUM_ERROR") {
      EXPECT_EQ(name.find("_EXT"), std::string::npos) << name;
    }
  }
  EXPECT_STREQ(get_str_gl_enum(0x12345678), "ENUM_ERROR");
}

TEST(GlConstants, CommaListsAndTheirEdges) {
  luagl_table();
  const uint32_t kError = ENUM_ERROR;
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {
      {"BLEND", 0x0BE2},
      {"POINTS", 0},  // a constant of value 0 is still found
      {"COLOR_BUFFER_BIT,DEPTH_BUFFER_BIT", 0x4100},
      {"COLOR_BUFFER_BIT,NOT_A_NAME", 0x4000},
      {"NOT_A_NAME,OTHER", kError},
      {"blend", kError},  // names are case-sensitive
      {"", kError},
      {"BLEND,", 0x0BE2},   // trailing comma: the last name is empty
      {",BLEND", 0x0BE2},   // the first name is empty
      {",,BLEND", kError},  // after a comma the next character belongs to the name: ",BLEND"
      {"S,T", 0x2001},      // one-character names
      {"S,,T", 0x2000},     // second name is ",T"
      {"BLEND ", kError},
  };
  for (const auto& c : cases)
    EXPECT_EQ(get_gl_enum_text(c.text, std::string(c.text).size()), c.value) << c.text;
  // The scan is bounded by the length, not by a terminating zero.
  EXPECT_EQ(get_gl_enum_text("S,TXYZ", 3), 0x2001u);
  EXPECT_EQ(get_gl_enum_text("S,TXYZ", 2), 0x2000u);
  EXPECT_EQ(get_enum("BLENDING", 5), 0x0BE2u);
}

TEST(GlConstants, Masks) {
  EXPECT_EQ(str2mask("1010"), 10u);
  EXPECT_EQ(str2mask(""), 0u);
  EXPECT_EQ(str2mask("1111111111111111"), 0xFFFFu);
  EXPECT_STREQ(mask2str(10), "0000000000001010");
  EXPECT_STREQ(mask2str(0x1FFFF), "1111111111111111");  // the low 16 bits only
  EXPECT_EQ(str2mask(mask2str(0xA5C3)), 0xA5C3u);
}

}  // namespace

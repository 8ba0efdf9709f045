// The gl members that move pixels between tables and GL, copy them into
// textures, and manage texture residence.
#include "fendle/gl/members.h"

#include "fendle/gl/DefaultPixelStore.h"

namespace luagl {
namespace {

// Arguments 1 to 4 become the origin x and y and the move x and y. The fifth argument is a table
// of byte rows, whose row length in bytes sets the width in bits.
int gl_Bitmap(lua_State* L) {
  need(L, numbers(L, 1, 4), "Bitmap");
  Rows rows;
  need(L, rowsShape(L, 5, &rows), "Bitmap");
  // Rows laid out for the default unpack alignment of 4.
  size_t stride = (rows.length + 3) / 4 * 4;
  // The stride is rounded up to a multiple of 4 bytes. A 3-byte row takes 4 bytes and a 5-byte row
  // takes 8, and readRows writes row r at r * stride.
  GLubyte* image = scratch<GLubyte>(L, stride * rows.count);
  readRows(L, 5, rows, image, stride);
  // The store lives to the end of the function, so it spans the glBitmap call that reads the rows
  // laid out above.
  DefaultPixelStore store;
  // Every byte holds 8 pixels. Two rows of 3 bytes draw a 24 x 2 bitmap.
  glBitmap(static_cast<GLsizei>(rows.length * 8), static_cast<GLsizei>(rows.count), toFloat(L, 1),
           toFloat(L, 2), toFloat(L, 3), toFloat(L, 4), image);
  return 0;
}

// Either 32 rows or rows of 32 values pass, as long as they hold at least 128 bytes. So both 32
// rows of 4 and 4 rows of 32 are accepted, and they are packed back to back for GL.
int gl_PolygonStipple(lua_State* L) {
  Rows rows;
  need(L, rowsShape(L, 1, &rows) && (rows.count == 32 || rows.length == 32) && rows.values() >= 128,
       "PolygonStipple");
  GLubyte* bytes = scratch<GLubyte>(L, rows.values());
  readRows(L, 1, rows, bytes, rows.length);
  DefaultPixelStore store;  // 32 rows of 4 bytes
  glPolygonStipple(bytes);
  return 0;
}

// Values per pixel of a format; 4, the most any takes, for one we do not know.
int formatComponents(GLenum format) {
  switch (format) {
    case GL_COLOR_INDEX:
    case GL_STENCIL_INDEX:
    case GL_DEPTH_COMPONENT:
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_LUMINANCE:
      return 1;
    case GL_LUMINANCE_ALPHA:
      return 2;
    case GL_RGB:
    case GL_BGR:
      return 3;
    default:
      return 4;
  }
}

// Floats in a width x height image, or -1 when it is too large to hold.
int64_t imageFloats(GLint width, GLint height, GLenum format) {
  // The product is taken in 64 bits so that it cannot overflow, and a negative side counts as 0. A
  // 1000 x 1000 RGBA image gives 4,000,000 floats, which are then checked against kMaxValues.
  int64_t n = int64_t{std::max(width, 0)} * std::max(height, 0) * formatComponents(format);
  return n > static_cast<int64_t>(kMaxValues) ? -1 : n;
}

// The table must hold at least width * height * components floats. A 2 x 3 RGB image needs 18.
int gl_DrawPixels(lua_State* L) {
  need(L, numbers(L, 1, 2) && lua_isstring(L, 3) && lua_istable(L, 4), "DrawPixels");
  GLenum format = enumArg(L, 3, "DrawPixels");
  GLint width = toInt(L, 1), height = toInt(L, 2);
  int64_t needed = imageFloats(width, height, format);
  need(L, needed >= 0 && tableLength(L, 4) >= static_cast<size_t>(needed), "DrawPixels");
  size_t n = 0;
  // tableArg copies the whole table, even when it is longer than the image.
  const GLfloat* pixels = tableArg<GLfloat>(L, 4, "DrawPixels", &n);
  DefaultPixelStore store;
  glDrawPixels(width, height, format, GL_FLOAT, pixels);
  return 0;
}

// The scratch is the larger of the table's length and the image's size. A table shorter than the
// image still leaves GL room for every float it writes.
int gl_ReadPixels(lua_State* L) {
  need(L, numbers(L, 1, 4) && lua_isstring(L, 5) && lua_istable(L, 6), "ReadPixels");
  GLenum format = enumArg(L, 5, "ReadPixels");
  GLint width = toInt(L, 3), height = toInt(L, 4);
  int64_t needed = imageFloats(width, height, format);
  need(L, needed >= 0, "ReadPixels");
  GLfloat* pixels = scratch<GLfloat>(L, std::max(lengthArg(L, 6, "ReadPixels"), size_t(needed)));
  DefaultPixelStore store;
  glReadPixels(toInt(L, 1), toInt(L, 2), width, height, format, GL_FLOAT, pixels);
  return 0;
}

// A seventh number, the height, selects the 2D copy, and without one the copy is 1D. Argument 3 is
// the border, 4 and 5 are x and y, and 6 is the width.
int gl_CopyTexImage(lua_State* L) {
  need(L, lua_isnumber(L, 1) && lua_isstring(L, 2) && numbers(L, 3, 6), "CopyTexImage");
  GLenum internal_format = enumArg(L, 2, "CopyTexImage");
  // A 1D copy is checked as an image one row high.
  need(L, imageFits(toInt(L, 6), lua_isnumber(L, 7) ? toInt(L, 7) : 1), "CopyTexImage");
  if (lua_isnumber(L, 7))
    glCopyTexImage2D(GL_TEXTURE_2D, toInt(L, 1), internal_format, toInt(L, 4), toInt(L, 5),
                     toInt(L, 6), toInt(L, 7), toInt(L, 3));
  else
    glCopyTexImage1D(GL_TEXTURE_1D, toInt(L, 1), internal_format, toInt(L, 4), toInt(L, 5),
                     toInt(L, 6), toInt(L, 3));
  return 0;
}

// The number check covers arguments 1 to 5, or up to 7 when more are given. For 2D, argument 4 is
// the x offset, 6 the y offset, 2 and 3 are x and y, and 5 and 7 are the width and height. For 1D,
// argument 4 is the x offset and 5 the width.
int gl_CopyTexSubImage(lua_State* L) {
  int n = lua_gettop(L);
  need(L, numbers(L, 1, std::max(5, std::min(n, 7))), "CopyTexSubImage");
  if (n >= 7)
    glCopyTexSubImage2D(GL_TEXTURE_2D, toInt(L, 1), toInt(L, 4), toInt(L, 6), toInt(L, 2),
                        toInt(L, 3), toInt(L, 5), toInt(L, 7));
  else
    glCopyTexSubImage1D(GL_TEXTURE_1D, toInt(L, 1), toInt(L, 4), toInt(L, 2), toInt(L, 3),
                        toInt(L, 5));
  return 0;
}

// Names are converted with clampTo, so a negative entry becomes 0, a name that GL passes over on
// delete.
int gl_DeleteTextures(lua_State* L) {
  need(L, lua_istable(L, 1), "DeleteTextures");
  size_t n = 0;
  const GLuint* names = tableArg<GLuint>(L, 1, "DeleteTextures", &n);
  glDeleteTextures(static_cast<GLsizei>(n), names);
  return 0;
}

int gl_AreTexturesResident(lua_State* L) {
  need(L, lua_istable(L, 1), "AreTexturesResident");
  size_t n = 0;
  const GLuint* names = tableArg<GLuint>(L, 1, "AreTexturesResident", &n);
  // GL writes the flags only when some texture is not resident.
  GLboolean* resident = scratch<GLboolean>(L, n);
  // A true answer means every texture is resident, and the flags are then filled in here.
  if (glAreTexturesResident(static_cast<GLsizei>(n), names, resident))
    std::fill(resident, resident + n, GL_TRUE);
  // The answer is a table of 1 or 0 per name, in the order of the names.
  lua_createtable(L, static_cast<int>(n), 0);
  for (size_t i = 0; i < n; ++i) set_field(L, static_cast<unsigned>(i + 1), resident[i] ? 1 : 0);
  return 1;
}

int gl_PrioritizeTextures(lua_State* L) {
  need(L, lua_istable(L, 1) && lua_istable(L, 2), "PrioritizeTextures");
  size_t names_length = 0, priorities_length = 0;
  const GLuint* names = tableArg<GLuint>(L, 1, "PrioritizeTextures", &names_length);
  const GLclampf* priorities = tableArg<GLclampf>(L, 2, "PrioritizeTextures", &priorities_length);
  // Names and priorities are paired only up to the shorter table. Three names with two priorities
  // set two textures.
  GLsizei n = static_cast<GLsizei>(std::min(names_length, priorities_length));
  glPrioritizeTextures(n, names, priorities);
  return 0;
}

}  // namespace

const luaL_Reg kPixelMembers[] = {{"Bitmap", gl_Bitmap},
                                  {"PolygonStipple", gl_PolygonStipple},
                                  {"DrawPixels", gl_DrawPixels},
                                  {"ReadPixels", gl_ReadPixels},
                                  {"CopyTexImage", gl_CopyTexImage},
                                  {"CopyTexSubImage", gl_CopyTexSubImage},
                                  {"DeleteTextures", gl_DeleteTextures},
                                  {"AreTexturesResident", gl_AreTexturesResident},
                                  {"PrioritizeTextures", gl_PrioritizeTextures},
                                  {nullptr, nullptr}};

}  // namespace luagl

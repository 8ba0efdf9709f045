// The gl table's members for GLSL shaders and programs, framebuffer objects and
// texture allocation, through the GL extension loader.
#include "fendle/LuaGL_ext.h"

#include <GL/glew.h>

#include <lua.hpp>

#include <algorithm>

#include "Tarn/Base.h"
#include "fendle/LuaGL_common.h"
#include "fendle/gl/DefaultPixelStore.h"

using namespace luagl;

namespace {

// Each new texture starts with a gradient of its own.
uint32_t gTexImageCounter = 0;

// Passes the exact byte length from lua_tolstring, so the source needs no terminating zero and any
// embedded zero bytes are handed to the compiler too. The size_t length is narrowed to GLint.
int gl_ShaderSource(lua_State* L) {
  need(L, lua_isnumber(L, 1) && lua_isstring(L, 2), "ShaderSource");
  size_t length = 0;
  const GLchar* source = lua_tolstring(L, 2, &length);
  GLint gl_length = static_cast<GLint>(length);
  glShaderSource(toUint(L, 1), 1, &source, &gl_length);
  return 0;
}

int gl_CompileShader(lua_State* L) {
  need(L, lua_isnumber(L, 1), "CompileShader");
  glCompileShader(toUint(L, 1));
  return 0;
}

int gl_AttachShader(lua_State* L) {
  need(L, lua_isnumber(L, 1) && lua_isnumber(L, 2), "AttachShader");
  glAttachShader(toUint(L, 1), toUint(L, 2));
  return 0;
}

int gl_LinkProgram(lua_State* L) {
  need(L, lua_isnumber(L, 1), "LinkProgram");
  glLinkProgram(toUint(L, 1));
  return 0;
}

int gl_UseProgram(lua_State* L) {
  need(L, lua_isnumber(L, 1), "UseProgram");
  glUseProgram(toUint(L, 1));
  return 0;
}

// An information log without its terminating zero byte.
template <class GetLength, class GetLog>
int pushInfoLog(lua_State* L, GLuint object, GetLength get_length, GetLog get_log) {
  // GL_INFO_LOG_LENGTH counts the terminating zero, and an object with no log reports 0. That case
  // is answered with an empty string without allocating.
  GLint length = 0;
  get_length(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  // The buffer comes from scratch and is sized to the reported length, which is also the limit
  // passed to get_log.
  GLchar* log = scratch<GLchar>(L, static_cast<size_t>(length));
  GLsizei written = 0;
  get_log(object, length, &written, log);
  // Trims the zero and guards against a negative or oversized written count. For example, a
  // reported length of 12 with 11 written pushes 11 bytes. A written count of -1 pushes nothing.
  lua_pushlstring(L, log, std::min<size_t>(length - 1, std::max(written, 0)));
  return 1;
}

int gl_GetShaderInfoLog(lua_State* L) {
  need(L, lua_isnumber(L, 1), "GetShaderInfoLog");
  return pushInfoLog(L, toUint(L, 1), glGetShaderiv, glGetShaderInfoLog);
}

int gl_GetProgramInfoLog(lua_State* L) {
  need(L, lua_isnumber(L, 1), "GetProgramInfoLog");
  return pushInfoLog(L, toUint(L, 1), glGetProgramiv, glGetProgramInfoLog);
}

// The integer the query writes is turned into a string by get_str_gl_enum before it reaches Lua.
int gl_GetShader(lua_State* L) {
  need(L, lua_isnumber(L, 1) && lua_isstring(L, 2), "GetShader");
  GLint value = 0;
  glGetShaderiv(toUint(L, 1), enumArg(L, 2, "GetShader"), &value);
  lua_pushstring(L, get_str_gl_enum(static_cast<uint32_t>(value)));
  return 1;
}

int gl_GetProgram(lua_State* L) {
  need(L, lua_isnumber(L, 1) && lua_isstring(L, 2), "GetProgram");
  GLint value[3] = {0, 0, 0};  // COMPUTE_WORK_GROUP_SIZE would give three
  glGetProgramiv(toUint(L, 1), enumArg(L, 2, "GetProgram"), value);
  // Only the first of the three integers is returned, even for queries that fill all three.
  lua_pushstring(L, get_str_gl_enum(static_cast<uint32_t>(value[0])));
  return 1;
}

// Location, then one to four values (more are ignored); UniformI names the
// failing check in its message.
int vectorArgs(lua_State* L, const char* member, bool detailed) {
  // Every argument is checked, including those past the fourth that are later dropped. With fewer
  // than two arguments there is no value to send.
  int n = lua_gettop(L);
  if (n < 2) {
    return detailed
               ? luaL_error(L, "incorrect argument to function 'gl.%s', not enough args", member)
               : argError(L, member);
  }
  if (!lua_isnumber(L, 1)) {
    return detailed
               ? luaL_error(L, "incorrect argument to function 'gl.%s', first isn't number", member)
               : argError(L, member);
  }
  for (int i = 2; i <= n; ++i) {
    if (lua_isnumber(L, i)) continue;
    return detailed
               ? luaL_error(L, "incorrect argument to function 'gl.%s', %d isn't number", member, i)
               : argError(L, member);
  }
  // Clamps the value count to 1..4. For example, gl.UniformF(loc, 1, 2, 3, 4, 5) has n = 6 and
  // yields min(5, 4) = 4, so the 4fv form receives 1, 2, 3, 4.
  return std::min(n - 1, 4);
}

int gl_UniformI(lua_State* L) {
  int count = vectorArgs(L, "UniformI", true);
  GLint v[4];
  for (int i = 0; i < count; ++i) v[i] = toInt(L, i + 2);
  GLint location = toInt(L, 1);
  // count is always 1 to 4 here, because vectorArgs has already rejected fewer than two arguments.
  // So exactly one case runs.
  switch (count) {
    case 1:
      glUniform1iv(location, 1, v);
      break;
    case 2:
      glUniform2iv(location, 1, v);
      break;
    case 3:
      glUniform3iv(location, 1, v);
      break;
    case 4:
      glUniform4iv(location, 1, v);
      break;
  }
  return 0;
}

int gl_UniformF(lua_State* L) {
  int count = vectorArgs(L, "UniformF", false);
  GLfloat v[4];
  for (int i = 0; i < count; ++i) v[i] = toFloat(L, i + 2);
  GLint location = toInt(L, 1);
  switch (count) {
    case 1:
      glUniform1fv(location, 1, v);
      break;
    case 2:
      glUniform2fv(location, 1, v);
      break;
    case 3:
      glUniform3fv(location, 1, v);
      break;
    case 4:
      glUniform4fv(location, 1, v);
      break;
  }
  return 0;
}

int gl_VertexAttribF(lua_State* L) {
  int count = vectorArgs(L, "VertexAttribF", false);
  GLfloat v[4];
  for (int i = 0; i < count; ++i) v[i] = toFloat(L, i + 2);
  GLuint index = toUint(L, 1);
  // The glVertexAttrib*fv calls take no element count; the suffix alone says how many of v are
  // read.
  switch (count) {
    case 1:
      glVertexAttrib1fv(index, v);
      break;
    case 2:
      glVertexAttrib2fv(index, v);
      break;
    case 3:
      glVertexAttrib3fv(index, v);
      break;
    case 4:
      glVertexAttrib4fv(index, v);
      break;
  }
  return 0;
}

int gl_GetUniformLocation(lua_State* L) {
  need(L, lua_isnumber(L, 1) && lua_isstring(L, 2), "GetUniformLocation");
  // The location, which is -1 when the program has no active uniform of that name, is pushed as a
  // Lua number.
  lua_pushnumber(L, glGetUniformLocation(toUint(L, 1), lua_tostring(L, 2)));
  return 1;
}

int gl_GetAttribLocation(lua_State* L) {
  need(L, lua_isnumber(L, 1) && lua_isstring(L, 2), "GetAttribLocation");
  lua_pushnumber(L, glGetAttribLocation(toUint(L, 1), lua_tostring(L, 2)));
  return 1;
}

int gl_BindFramebuffer(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isnumber(L, 2), "BindFramebuffer");
  glBindFramebuffer(enumArg(L, 1, "BindFramebuffer"), toUint(L, 2));
  return 0;
}

int gl_BindRenderbuffer(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isnumber(L, 2), "BindRenderbuffer");
  glBindRenderbuffer(enumArg(L, 1, "BindRenderbuffer"), toUint(L, 2));
  return 0;
}

int gl_RenderbufferStorage(lua_State* L) {
  // Both enum names are resolved before the size is checked. imageFits then gates width and height
  // before storage is requested.
  need(L, lua_isstring(L, 1) && lua_isstring(L, 2) && numbers(L, 3, 4), "RenderbufferStorage");
  GLenum target = enumArg(L, 1, "RenderbufferStorage");
  GLenum format = enumArg(L, 2, "RenderbufferStorage");
  need(L, imageFits(toInt(L, 3), toInt(L, 4)), "RenderbufferStorage");
  glRenderbufferStorage(target, format, toInt(L, 3), toInt(L, 4));
  return 0;
}

int gl_FramebufferRenderbuffer(lua_State* L) {
  const char* m = "FramebufferRenderbuffer";
  need(L, lua_isstring(L, 1) && lua_isstring(L, 2) && lua_isstring(L, 3) && lua_isnumber(L, 4), m);
  GLenum target = enumArg(L, 1, m);
  GLenum attachment = enumArg(L, 2, m);
  GLenum renderbuffer_target = enumArg(L, 3, m);
  glFramebufferRenderbuffer(target, attachment, renderbuffer_target, toUint(L, 4));
  return 0;
}

int gl_FramebufferTexture2D(lua_State* L) {
  const char* m = "FramebufferTexture2D";
  need(L, lua_isstring(L, 1) && lua_isstring(L, 2) && lua_isstring(L, 3) && numbers(L, 4, 5), m);
  GLenum target = enumArg(L, 1, m);
  GLenum attachment = enumArg(L, 2, m);
  GLenum texture_target = enumArg(L, 3, m);
  // Argument 4 is the texture name and argument 5 the mipmap level.
  glFramebufferTexture2D(target, attachment, texture_target, toUint(L, 4), toInt(L, 5));
  return 0;
}

int gl_CheckFramebufferStatus(lua_State* L) {
  need(L, lua_isstring(L, 1), "CheckFramebufferStatus");
  GLenum status = glCheckFramebufferStatus(enumArg(L, 1, "CheckFramebufferStatus"));
  // The status enum is returned as the string get_str_gl_enum gives for it.
  lua_pushstring(L, get_str_gl_enum(status));
  return 1;
}

int gl_ARB_fragment_shader(lua_State* L) {
  // Reports the extension flag that GLEW filled in when it was initialised.
  lua_pushboolean(L, GLEW_ARB_fragment_shader);
  return 1;
}

int gl_ARB_framebuffer_object(lua_State* L) {
  lua_pushboolean(L, GLEW_ARB_framebuffer_object);
  return 1;
}

int gl_TexImage2D(lua_State* L) {
  // Arguments are: 1 target, 2 level, 3 internal format, 4 width, 5 height, 6 border, 7 format, 8
  // unused by the call. lua_isstring would also accept numbers, hence the lua_type tests.
  const char* m = "TexImage";
  // Arguments 1, 7 and 8 must be strings; only the internal format may be a number.
  bool strings = lua_type(L, 1) == LUA_TSTRING && lua_type(L, 7) == LUA_TSTRING &&
                 lua_type(L, 8) == LUA_TSTRING;
  need(L, strings && lua_isnumber(L, 2) && lua_isstring(L, 3) && numbers(L, 4, 6), m);
  GLenum target = enumArg(L, 1, m);
  // A numeric internal format is passed through as given; a string is looked up as an enum name.
  GLint internal_format =
      lua_type(L, 3) == LUA_TNUMBER ? toInt(L, 3) : static_cast<GLint>(enumArg(L, 3, m));
  GLint width = toInt(L, 4), height = toInt(L, 5);
  GLenum format = enumArg(L, 7, m);
  need(L, width >= 0 && height >= 0 && imageFits(width, height), m);

  // The product is formed in 64 bits so that it cannot overflow int before being used as a size.
  int64_t words = int64_t{width} * height;
  // One 32-bit word per pixel is filled and handed to GL as unsigned bytes.
  uint32_t* pixels = scratch<uint32_t>(L, static_cast<size_t>(words));
  for (int64_t i = 0; i < words; ++i)
    pixels[i] = gTexImageCounter - 2147483520u + 256u * static_cast<uint32_t>(i);
  // Advances the shared counter, so the next texture's gradient starts 50 higher.
  gTexImageCounter += 50;
  LOG("teximage %d/%d %d\n", width, height, internal_format);
  // Lives until the function returns, so its constructor and destructor bracket the glTexImage2D
  // call.
  DefaultPixelStore store;
  glTexImage2D(target, toInt(L, 2), internal_format, width, height, toInt(L, 6), format,
               GL_UNSIGNED_BYTE, pixels);
  return 0;
}

// The final pair of nulls ends the list, as luaL_Reg arrays require.
const luaL_Reg kExtMembers[] = {{"ShaderSource", gl_ShaderSource},
                                {"CompileShader", gl_CompileShader},
                                {"AttachShader", gl_AttachShader},
                                {"LinkProgram", gl_LinkProgram},
                                {"UseProgram", gl_UseProgram},
                                {"GetShaderInfoLog", gl_GetShaderInfoLog},
                                {"GetProgramInfoLog", gl_GetProgramInfoLog},
                                {"GetShader", gl_GetShader},
                                {"GetProgram", gl_GetProgram},
                                {"UniformI", gl_UniformI},
                                {"UniformF", gl_UniformF},
                                {"GetUniformLocation", gl_GetUniformLocation},
                                {"VertexAttribF", gl_VertexAttribF},
                                {"GetAttribLocation", gl_GetAttribLocation},
                                {"BindFramebuffer", gl_BindFramebuffer},
                                {"BindRenderbuffer", gl_BindRenderbuffer},
                                {"RenderbufferStorage", gl_RenderbufferStorage},
                                {"FramebufferRenderbuffer", gl_FramebufferRenderbuffer},
                                {"FramebufferTexture2D", gl_FramebufferTexture2D},
                                {"CheckFramebufferStatus", gl_CheckFramebufferStatus},
                                {"ARB_fragment_shader", gl_ARB_fragment_shader},
                                {"ARB_framebuffer_object", gl_ARB_framebuffer_object},
                                {"TexImage2D", gl_TexImage2D},
                                {nullptr, nullptr}};

}  // namespace

int luaopen_opengl_ext(lua_State* L) {
  luagl_table();
  // Returns one result: the gl table that luagl_table left on the stack, now holding these members
  // as well.
  openMembers(L, kExtMembers);
  return 1;
}

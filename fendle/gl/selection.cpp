// The gl members that give GL the buffers it writes into in selection and
// feedback mode.
#include "fendle/gl/members.h"

namespace luagl {
namespace {

// The selection and feedback buffers GL writes into while in those modes.
std::vector<GLuint> gSelectBuffer;
std::vector<GLfloat> gFeedbackBuffer;

// GL refuses a new buffer while in the buffer's mode and keeps writing into the
// old one: the old one goes only once GL has taken the new one. False when
// there is no memory for it; raises nothing.
template <class T, class Give>
bool replaceBuffer(std::vector<T>& kept, GLenum pointer_name, size_t count, Give give) {
  std::vector<T> fresh;
  try {
    fresh.resize(std::max<size_t>(count, 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  give(fresh.data());
  if (glPointer(pointer_name) == fresh.data()) kept.swap(fresh);
  return true;
}

// The selection buffer comes back to the script as a table as long as the
// buffer, so it is held to a size whose table stays small.
constexpr size_t kMaxSelectNames = size_t{1} << 20;

// A buffer size; negative ones go on to GL, which refuses them.
GLsizei bufferSizeArg(lua_State* L, size_t most, const char* member) {
  GLsizei size = toInt(L, 1);
  need(L, size <= static_cast<GLsizei>(most), member);
  return size;
}

int gl_SelectBuffer(lua_State* L) {
  need(L, lua_isnumber(L, 1), "SelectBuffer");
  GLsizei size = bufferSizeArg(L, kMaxSelectNames, "SelectBuffer");
  size_t count = static_cast<size_t>(std::max(size, 0));
  if (!replaceBuffer(gSelectBuffer, GL_SELECTION_BUFFER_POINTER, count,
                     [&](GLuint* p) { glSelectBuffer(size, p); }))
    return luaL_error(L, "not enough memory");
  // A new buffer holds zeros until GL writes into it.
  lua_createtable(L, static_cast<int>(count), 0);
  for (size_t i = 0; i < count; ++i) set_field(L, static_cast<unsigned>(i + 1), 0);
  return 1;
}

int gl_FeedbackBuffer(lua_State* L) {
  need(L, lua_isnumber(L, 1) && lua_isstring(L, 2), "FeedbackBuffer");
  GLenum type = enumArg(L, 2, "FeedbackBuffer");
  GLsizei size = bufferSizeArg(L, kMaxValues, "FeedbackBuffer");
  if (!replaceBuffer(gFeedbackBuffer, GL_FEEDBACK_BUFFER_POINTER, std::max(size, 0),
                     [&](GLfloat* p) { glFeedbackBuffer(size, type, p); }))
    return luaL_error(L, "not enough memory");
  return 0;
}

}  // namespace

size_t selectionBytesBehind(const void* pointer) {
  if (pointer == gSelectBuffer.data()) return gSelectBuffer.size() * sizeof(GLuint);
  if (pointer == gFeedbackBuffer.data()) return gFeedbackBuffer.size() * sizeof(GLfloat);
  return 0;
}

const luaL_Reg kSelectionMembers[] = {
    {"SelectBuffer", gl_SelectBuffer}, {"FeedbackBuffer", gl_FeedbackBuffer}, {nullptr, nullptr}};

}  // namespace luagl

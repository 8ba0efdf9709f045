/*
 * Gives scripts GL object names wrapped in Lua-owned handles, with one class for each kind of
 * object. Each constructor makes one GL name and passes it to pushHandle, which hands
 * bind::PushOwned the handle together with queueName for that kind's vector. When Lua lets go of a
 * handle, queueName moves its name onto the vector and frees the handle. fendle_glutil_tick later
 * deletes every queued name with the matching GL call and empties all six vectors. All six classes
 * share the one get method, which reads the name back.
 */
#include "fendle/core_glutil.h"

#include <GL/glew.h>

#include <cstring>

#include "fendle/bind/Bind.h"
#include "fendle/debug.h"

std::vector<unsigned> to_delete_textures, to_delete_renderbuffers, to_delete_framebuffers,
    to_delete_programs, to_delete_shaders, to_delete_lists;

namespace {

// One GL name; which kind of object it names is the Lua class it was made as.
struct GlHandle {
  GLuint gl_id_;
};

// Collection may happen inside any script call or drawing: the name waits for
// the next tick, and only the handle goes now.
template <std::vector<unsigned>& list>
void queueName(GlHandle* handle) {
  // Binding the vector as a template argument gives each kind its own plain function, so the
  // handle is the only state that function needs.
  list.push_back(handle->gl_id_);
  delete handle;
}

template <std::vector<unsigned>& list>
int pushHandle(lua_State* L, const char* class_name, GLuint name) {
  bind::PushOwned(L, class_name, new GlHandle{name}, queueName<list>);
  return 1;
}

int w_GlTexture_new(lua_State* L) {
  GLuint name = 0;
  glGenTextures(1, &name);
  LOG("fendle texid %d\n", name);
  return pushHandle<to_delete_textures>(L, "GlTexture", name);
}

int w_GlRenderbuffer_new(lua_State* L) {
  GLuint name = 0;
  glGenRenderbuffers(1, &name);
  return pushHandle<to_delete_renderbuffers>(L, "GlRenderbuffer", name);
}

int w_GlFramebuffer_new(lua_State* L) {
  GLuint name = 0;
  glGenFramebuffers(1, &name);
  return pushHandle<to_delete_framebuffers>(L, "GlFramebuffer", name);
}

int w_GlProgram_new(lua_State* L) {
  return pushHandle<to_delete_programs>(L, "GlProgram", glCreateProgram());
}

int w_GlShader_new(lua_State* L) {
  const char* kind = lua_tostring(L, 1);
  GLenum type = 0;
  if (std::strcmp(kind, "VERTEX_SHADER") == 0) {
    type = GL_VERTEX_SHADER;
  } else if (std::strcmp(kind, "FRAGMENT_SHADER") == 0) {
    type = GL_FRAGMENT_SHADER;
  } else {
    // Any other kind string stops here, so no shader is ever created with type 0.
    CHECK(0);
  }
  return pushHandle<to_delete_shaders>(L, "GlShader", glCreateShader(type));
}

int w_GlListID_new(lua_State* L) {
  return pushHandle<to_delete_lists>(L, "GlListID", glGenLists(1));
}

int w_GlHandle_get(lua_State* L) {
  lua_pushnumber(L, bind::Self<GlHandle>(L)->gl_id_);
  return 1;
}

const bind::Entry kMethods[] = {{"get", w_GlHandle_get, "", "int"}, {nullptr}};

// Each class gets one constructor named after it, and `args` is its signature, so GlShader is the
// only one that takes an argument: the kind string.
#define HANDLE_CLASS(Name, args) \
  const bind::Entry k##Name##Constructors[] = {{#Name, w_##Name##_new, args}, {nullptr}}
HANDLE_CLASS(GlTexture, "");
HANDLE_CLASS(GlRenderbuffer, "");
HANDLE_CLASS(GlFramebuffer, "");
HANDLE_CLASS(GlProgram, "");
HANDLE_CLASS(GlShader, "string");
HANDLE_CLASS(GlListID, "");
#undef HANDLE_CLASS

}  // namespace

void fendle_glutil_init(lua_State* L) {
  const bind::ClassDef classes[] = {
      {"GlTexture", kGlTextureConstructors, kMethods},
      {"GlRenderbuffer", kGlRenderbufferConstructors, kMethods},
      {"GlFramebuffer", kGlFramebufferConstructors, kMethods},
      {"GlProgram", kGlProgramConstructors, kMethods},
      {"GlShader", kGlShaderConstructors, kMethods},
      {"GlListID", kGlListIDConstructors, kMethods},
  };
  for (const bind::ClassDef& c : classes) bind::RegisterClass(L, c);
}

void fendle_glutil_tick() {
  for (GLuint name : to_delete_lists) glDeleteLists(name, 1);
  for (GLuint name : to_delete_shaders) glDeleteShader(name);
  for (GLuint name : to_delete_programs) glDeleteProgram(name);
  for (GLuint name : to_delete_framebuffers) glDeleteFramebuffers(1, &name);
  for (GLuint name : to_delete_renderbuffers) glDeleteRenderbuffers(1, &name);
  for (GLuint name : to_delete_textures) glDeleteTextures(1, &name);
  // Every queued name has been deleted by this point, so clearing cannot drop one; this must run
  // while the GL context is current.
  for (auto* list : {&to_delete_lists, &to_delete_shaders, &to_delete_programs,
                     &to_delete_framebuffers, &to_delete_renderbuffers, &to_delete_textures})
    list->clear();
}

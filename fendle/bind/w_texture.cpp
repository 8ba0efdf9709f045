// Script bindings of textures and screenshots.
#include "fendle/bind/Bind.h"
#include "fendle/bind/Bindings.h"
#include "fendle/core_texture.h"

namespace {

// The texture of the handle a method was called on.
WrappedTex* self(lua_State* L) {
  return bind::Self<WrappedTex>(L);
}

// The texture is looked up by the name in argument 1, and the call gives nil when there is none.
// It is pushed with PushRef, not with an owning holder as the frames are.
int w_Texture(lua_State* L) {
  WrappedTex* tex = GetTex(bind::String(L, 1));
  if (tex)
    bind::PushRef(L, "WrappedTex_Internal", tex);
  else
    lua_pushnil(L);
  return 1;
}

int w_SetNoTexture(lua_State* L) {
  SetNoTex();
  return 0;
}

// The script gets the bool that screenshot_to returns for the path in argument 1.
int w_ScreenshotTo(lua_State* L) {
  lua_pushboolean(L, screenshot_to(bind::String(L, 1)));
  return 1;
}

int w_WrappedTex_GetWidth(lua_State* L) {
  lua_pushinteger(L, self(L)->GetWidth());
  return 1;
}

int w_WrappedTex_GetHeight(lua_State* L) {
  lua_pushinteger(L, self(L)->GetHeight());
  return 1;
}

int w_WrappedTex_GetInternalWidth(lua_State* L) {
  lua_pushinteger(L, self(L)->GetInternalWidth());
  return 1;
}

int w_WrappedTex_GetInternalHeight(lua_State* L) {
  lua_pushinteger(L, self(L)->GetInternalHeight());
  return 1;
}

int w_WrappedTex_SetTexture(lua_State* L) {
  self(L)->SetTexture();
  return 0;
}

// The pixel coordinates are arguments 2 and 3, and a missing argument counts as 0.
int w_WrappedTex_GetPixel(lua_State* L) {
  lua_pushnumber(L, self(L)->GetPixel(lua_tointeger(L, 2), lua_tointeger(L, 3)));
  return 1;
}

// The text is built in a luaL_Buffer, and the name is added with its length so zero bytes in it
// are kept.
int w_WrappedTex_tostring(lua_State* L) {
  const std::string& name = self(L)->GetName();
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  luaL_addstring(&b, "<texture \"");
  luaL_addlstring(&b, name.data(), name.size());
  luaL_addchar(&b, '>');
  luaL_pushresult(&b);
  return 1;
}

const bind::Entry kFunctions[] = {{"Texture", w_Texture, "string", "WrappedTex_Internal"},
                                  {"SetNoTexture", w_SetNoTexture},
                                  {"ScreenshotTo", w_ScreenshotTo, "string", "bool"},
                                  {nullptr, nullptr}};

const bind::Entry kMethods[] = {{"GetWidth", w_WrappedTex_GetWidth, "", "int"},
                                {"GetHeight", w_WrappedTex_GetHeight, "", "int"},
                                {"GetInternalWidth", w_WrappedTex_GetInternalWidth, "", "int"},
                                {"GetInternalHeight", w_WrappedTex_GetInternalHeight, "", "int"},
                                {"SetTexture", w_WrappedTex_SetTexture},
                                {"GetPixel", w_WrappedTex_GetPixel, "int, int", "number"},
                                {nullptr, nullptr}};

}  // namespace

void fendle_bind_textures(lua_State* L) {
  // With null constructors, scripts cannot make a texture. In the shown code they get one only
  // from Texture. w_WrappedTex_tostring gives the class its string form.
  bind::RegisterClass(L, {"WrappedTex_Internal", nullptr, kMethods, w_WrappedTex_tostring});
  bind::RegisterFunctions(L, kFunctions);
}

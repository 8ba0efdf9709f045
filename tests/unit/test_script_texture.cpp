// The scripts' texture handles without a window: what is checked before any
// drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Tarn/Base.h"
#include "Tarn/Image.h"
#include "Tarn/Texture.h"
#include "fendle/core_texture.h"

namespace {

void fatalErrorToStderr(const std::string& message) {
  fputs(message.c_str(), stderr);
}

TEST(ScriptTextureDeathTest, BindingATextureThatWasNeverUploadedIsFatal) {
  SetFatalErrorHandler(fatalErrorToStderr, false);
  Image image(4, 4, 32);
  Texture texture(&image);  // no GL context: not uploaded
  WrappedTex wrapped(&texture, &image, "box");
  EXPECT_DEATH(wrapped.SetTexture(), "core_texture.cpp:\n\ntexture->gl_id_\\.");
}

}  // namespace

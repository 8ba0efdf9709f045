#include <gtest/gtest.h>

#include "Tarn/Base.h"

TEST(Format, ShortAndLongMessages) {
  EXPECT_EQ(Format("%d-%s", 7, "x"), "7-x");
  for (size_t n : {1023u, 1024u, 5000u}) {
    std::string text(n, 'a');
    EXPECT_EQ(Format("%s", text.c_str()), text) << n;
  }
}

// Escaping of untrusted names for SVG text.
#include <gtest/gtest.h>

#include "results/writing/display.hpp"

namespace {

TEST(Display, EscapesXmlSpecials) {
  EXPECT_EQ(results::xml_text("a<b>&\"c'\n"), "a&lt;b&gt;&amp;&quot;c&apos;\\n");
}

}  // namespace

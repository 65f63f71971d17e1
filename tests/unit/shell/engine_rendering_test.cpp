#include "engine_rendering.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::detail::paint_without_compositing;

TEST(EngineRendering, CompositingIsLeftToTheEngineOnlyWhereAGpuCanRender) {
  struct Case {
    std::vector<std::string> entries;
    bool without;
  };
  const Case cases[] = {
      {{"card0", "renderD128"}, false},
      {{"by-path", "card1", "renderD129"}, false},
      {{"renderD128"}, false},
      {{"card0"}, true},  // a display controller only (a virtual machine's), no render node
      {{}, true},         // no device folder at all (a container, a remote session)
      {{"renderD"}, true},
      {{"renderD12a"}, true},
      {{"xrenderD128"}, true},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& e : c.entries) shown += e + " ";
    EXPECT_EQ(paint_without_compositing(c.entries, false), c.without) << shown;
  }
}

TEST(EngineRendering, TheUsersOwnChoiceOfTheEnginesRenderingStands) {
  const std::vector<std::string> no_gpu = {"card0"};
  EXPECT_FALSE(paint_without_compositing(no_gpu, true));
  EXPECT_FALSE(paint_without_compositing({}, true));
}

}  // namespace

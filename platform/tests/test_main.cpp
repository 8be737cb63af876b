// The kit's unit tests. Run with `--draw-scene PATH`, the executable instead draws scene.h on
// the headless display and writes what the display shows to PATH: the no-font test runs it so,
// in a fresh process whose fontconfig finds no fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "scene.h"
#include "headless_window.h"

namespace {

using namespace kaptest;

constexpr const char* DRAW_SCENE_FLAG = "--draw-scene";

int DrawSceneTo(const char* path) {
  TestWindow headless(SCENE_WIDTH, SCENE_HEIGHT);
  DrawScene(headless.w, true);
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return 2;
  const Picture& shown = headless.display.Shown();
  for (int y = 0; y < shown.Height(); ++y) {
    std::fwrite(shown.Row(y), sizeof(Pixel), static_cast<std::size_t>(shown.Width()), file);
  }
  return std::fclose(file) == 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], DRAW_SCENE_FLAG) == 0) return DrawSceneTo(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

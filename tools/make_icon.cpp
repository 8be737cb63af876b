// Makes the program's icon from a real figure: seeds the program's own generator, runs MakeFigure
// on a headless window (the same generator, palette and drawing as the program), crops a square
// of cells from the figure area and writes it as the hicolor PNGs, each cell a block of pixels
// (nearest neighbour), and as an SVG with one rectangle per run of equal cells in a row.
// Run by scripts/make-icons.sh. `kaprenia_icon --figure SEED COLORS OUT.png` writes a whole
// window instead, to look for another seed and crop.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "checked_vector.h"
#include "figure.h"
#include "headless_display.h"
#include "random.h"
#include "png_file.h"
#include "program_view.h"
#include "window.h"

namespace {

constexpr int WINDOW_WIDTH = kaptest::WIDTH;  // the program's window
constexpr int WINDOW_HEIGHT = kaptest::HEIGHT;

constexpr unsigned ICON_SEED = 7;  // the figure of the icon, chosen by looking
constexpr int ICON_COLORS = 5;     // its colour count
// The square of cells in the figure area that makes the icon; its side divides every PNG size,
// so every cell is a whole block of pixels.
constexpr Rect CROP{526, 10, 16, 16};  // a red triangle in bands of white and green
constexpr std::array<int, 4> PNG_SIZES{48, 64, 128, 256};  // hicolor sizes, in pixels
constexpr int SVG_SIZE = 48;                                // the SVG's nominal size, in pixels
constexpr const char* ICON_NAME = "io.kaprenia.Kaprenia";   // the desktop entry's Icon key
constexpr const char* SCALABLE_DIR = "scalable";            // hicolor's folder for the SVG

constexpr int MIN_COLORS = kaptest::MIN_COLORS;  // the colour counts the program offers
constexpr int MAX_COLORS = kaptest::MAX_COLORS;
constexpr const char* FIGURE_FLAG = "--figure";
constexpr int FIGURE_ARGS = 5;  // kaprenia_icon --figure SEED COLORS OUT.png
constexpr int ICON_ARGS = 2;    // kaprenia_icon ICON_DIR
constexpr const char* USAGE =
    "usage: kaprenia_icon ICON_DIR\n"
    "       kaprenia_icon --figure SEED COLORS OUT.png\n";

// The window after the first figure of a run of the program whose generator got `seed`: the
// program seeds once at start-up, and its first GO draws from there.
std::unique_ptr<window> DrawFigure(unsigned seed, int colorCount) {
  auto w = std::make_unique<window>(std::make_unique<HeadlessDisplay>(WINDOW_WIDTH, WINDOW_HEIGHT),
                                    WINDOW_WIDTH, WINDOW_HEIGHT);
  w->SetBuffering(true);
  SeedRandom(seed);
  MakeFigure(*w, colorCount, true, checkedvector<int>());
  return w;
}

// `area` of `picture` stretched to width x height, each pixel taken from the nearest one.
Picture Scaled(const Picture& picture, const Rect& area, int width, int height) {
  Picture image(width, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.Set(x, y, picture.Get(area.x + x * area.w / width, area.y + y * area.h / height));
    }
  }
  return image;
}

std::string HexColor(Pixel p) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", RedOf(p), GreenOf(p), BlueOf(p));
  return text;
}

// `area` in cell units, one <rect> per run of equal cells along a row.
std::string CropSvg(const Picture& picture, const Rect& area) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(SVG_SIZE) + "\" height=\"" + std::to_string(SVG_SIZE) +
                    "\" viewBox=\"0 0 " + std::to_string(area.w) + " " + std::to_string(area.h) +
                    "\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < area.h; ++y) {
    int runStart = 0;
    for (int x = 1; x <= area.w; ++x) {
      const Pixel p = picture.Get(area.x + runStart, area.y + y);
      if (x < area.w && picture.Get(area.x + x, area.y + y) == p) continue;
      svg += "<rect x=\"" + std::to_string(runStart) + "\" y=\"" + std::to_string(y) +
             "\" width=\"" + std::to_string(x - runStart) + "\" height=\"1\" fill=\"" +
             HexColor(p) + "\"/>\n";
      runStart = x;
    }
  }
  return svg + "</svg>\n";
}

bool WritePicture(const Picture& image, const std::filesystem::path& path) {
  std::string error;
  if (kaptest::WritePng(image, path.string(), error)) return true;
  std::fprintf(stderr, "kaprenia_icon: cannot write %s: %s\n", path.c_str(), error.c_str());
  return false;
}

bool WriteIcons(const std::filesystem::path& iconDir) {
  const std::unique_ptr<window> w = DrawFigure(ICON_SEED, ICON_COLORS);
  const std::string fileName = ICON_NAME;
  for (const int size : PNG_SIZES) {
    const std::filesystem::path dir = iconDir / std::to_string(size);
    std::filesystem::create_directories(dir);
    if (!WritePicture(Scaled(w->Canvas(), CROP, size, size), dir / (fileName + ".png"))) {
      return false;
    }
  }
  const std::filesystem::path dir = iconDir / SCALABLE_DIR;
  std::filesystem::create_directories(dir);
  const std::filesystem::path svgPath = dir / (fileName + ".svg");
  std::ofstream svg(svgPath);
  svg << CropSvg(w->Canvas(), CROP);
  if (svg.flush()) return true;
  std::fprintf(stderr, "kaprenia_icon: cannot write %s\n", svgPath.c_str());
  return false;
}

bool WriteWholeFigure(unsigned seed, int colorCount, const std::filesystem::path& path) {
  const std::unique_ptr<window> w = DrawFigure(seed, colorCount);
  return WritePicture(Scaled(w->Canvas(), w->Canvas().Bounds(), WINDOW_WIDTH, WINDOW_HEIGHT), path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == ICON_ARGS) return WriteIcons(argv[1]) ? 0 : 1;
  if (argc == FIGURE_ARGS && std::string(argv[1]) == FIGURE_FLAG) {
    const unsigned seed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    const int colorCount = std::atoi(argv[3]);
    if (colorCount >= MIN_COLORS && colorCount <= MAX_COLORS) {
      return WriteWholeFigure(seed, colorCount, argv[4]) ? 0 : 1;
    }
  }
  std::fputs(USAGE, stderr);
  return 2;
}

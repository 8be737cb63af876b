// The page's canvas as the window: the picture is put on a <canvas> row band by row band, and the
// canvas's pointer and the page's keys become the kit's messages. Only for a browser build.
#pragma once

#include <memory>
#include <vector>

#include "display.h"

class WebDisplay : public Display {
 public:
  WebDisplay(int width, int height);
  void SetTitle(const std::string& title) override;
  void Show(const Picture& picture, std::span<const Rect> areas) override;
  DisplayEvent Poll(bool now) override;
  void BindKey(const Key& key) override;
  void DescribeKeys(std::span<const KeyLegendPiece> legend) override;

 private:
  int width_;
  int height_;
  // The row being shown as the canvas takes it (RGBA bytes, one 32-bit word a pixel): the page
  // puts it from here, through an ImageData that is a view on it.
  std::vector<std::uint32_t> row_;
};

// libpng's simplified API over the picture's rows, turned into 8-bit red, green, blue.
#include "png_file.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kaptest {

// Pixels are packed row by row without padding: in a picture 4 wide, (1, 2) starts at byte 3 * (2
// * 4 + 1) = 27. `error` is left untouched on success.
bool WritePng(const Picture& picture, const std::string& path, std::string& error) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(picture.Width()) * picture.Height() * 3);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Pixel p = picture.Get(x, y);
      rgb.push_back(static_cast<std::uint8_t>(RedOf(p)));
      rgb.push_back(static_cast<std::uint8_t>(GreenOf(p)));
      rgb.push_back(static_cast<std::uint8_t>(BlueOf(p)));
    }
  }
  png_image png;
  // Must precede the fields below; libpng needs `opaque` null.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(picture.Width());
  png.height = static_cast<png_uint_32>(picture.Height());
  png.format = PNG_FORMAT_RGB;
  // The second 0, the row stride, tells libpng the rows are contiguous, matching `rgb`; RGB needs
  // no colormap, hence the null.
  if (png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
    error = png.message;
    return false;
  }
  return true;
}

}  // namespace kaptest

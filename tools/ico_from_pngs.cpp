// Makes a Windows icon file from PNG images, each stored whole as one of its sizes (Windows has
// read PNG entries since Vista): ico_from_pngs OUT.ico IN.png... Built for the machine that
// builds, so that a cross build makes the .exe's icon from data/icons/ with no other tool.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t WIDTH_AT = 16;  // in the IHDR chunk, which comes first
constexpr std::size_t HEIGHT_AT = 20;
constexpr std::size_t HEADER_BYTES = 24;  // signature and IHDR up to the height
constexpr int LARGEST_SIDE = 256;         // an icon entry's side; 256 is written as 0
constexpr std::uint16_t ICON_TYPE = 1;
constexpr std::uint16_t PLANES = 1;
constexpr std::uint16_t BITS_PER_PIXEL = 32;
constexpr std::uint32_t DIRECTORY_BYTES = 6;
constexpr std::uint32_t ENTRY_BYTES = 16;

std::uint32_t BigEndian32(const std::string& data, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(data[at + i]);
  return value;
}

void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT.ico IN.png...\n", argv[0]);
    return 2;
  }
  std::vector<std::string> images;
  std::string directory;
  Put16(directory, 0);
  Put16(directory, ICON_TYPE);
  Put16(directory, static_cast<std::uint32_t>(argc - 2));
  std::uint32_t offset = DIRECTORY_BYTES + ENTRY_BYTES * static_cast<std::uint32_t>(argc - 2);
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::string png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (png.size() < HEADER_BYTES ||
        png.compare(0, sizeof PNG_SIGNATURE,
                    reinterpret_cast<const char*>(PNG_SIGNATURE), sizeof PNG_SIGNATURE) != 0) {
      std::fprintf(stderr, "%s: not a PNG image\n", argv[i]);
      return 1;
    }
    const std::uint32_t width = BigEndian32(png, WIDTH_AT);
    const std::uint32_t height = BigEndian32(png, HEIGHT_AT);
    if (width == 0 || height == 0 || width > LARGEST_SIDE || height > LARGEST_SIDE) {
      std::fprintf(stderr, "%s: an icon is 1 to %d pixels wide and high\n", argv[i], LARGEST_SIDE);
      return 1;
    }
    directory += static_cast<char>(width % LARGEST_SIDE);
    directory += static_cast<char>(height % LARGEST_SIDE);
    directory += '\0';  // no palette
    directory += '\0';  // reserved
    Put16(directory, PLANES);
    Put16(directory, BITS_PER_PIXEL);
    Put32(directory, static_cast<std::uint32_t>(png.size()));
    Put32(directory, offset);
    offset += static_cast<std::uint32_t>(png.size());
    images.push_back(std::move(png));
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << directory;
  for (const std::string& png : images) out << png;
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}

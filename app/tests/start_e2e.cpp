// What a desktop sees of the real program at the door: the options answered without a window,
// with a display or none, and the icon its window carries (_NET_WM_ICON), the same picture as
// the installed icon files. Needs $DISPLAY (run under xvfb-run).
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "headless_window.h"
#include "program.h"
#include "program_view.h"
#include "screen.h"
#include "x_harness.h"

namespace kaptest {
namespace {

using namespace std::chrono_literals;

constexpr const char* ICON_DIR = KAPRENIA_ICON_DIR;  // data/icons, given by CMake
constexpr const char* ICON_FILE = "io.kaprenia.Kaprenia.png";
constexpr int PNG_SIDES[] = {48, 64, 128, 256};  // the installed PNGs, smallest first
constexpr std::uint32_t OPAQUE = 0xFF000000;  // an icon pixel's alpha
constexpr const char* USAGE_START = "Usage: kaprenia";
constexpr const char* VERSION_LINE = "kaprenia " KAPRENIA_EXPECTED_VERSION "\n";
constexpr const char* UNKNOWN_LINES =
    "kaprenia: unknown option '--colour'\nTry 'kaprenia --help'.\n";

constexpr const char* UNKNOWN_NON_LATIN_LINES =
    "kaprenia: unknown option '--цвет'\nTry 'kaprenia --help'.\n";
constexpr const char* UTF8_LOCALE = "LANG=C.UTF-8";
// No display of either window system: neither an X server nor a Wayland compositor to reach.
const std::vector<std::string> NO_DISPLAY = {"DISPLAY", "WAYLAND_DISPLAY"};

// Windows ends a line written in text mode with CR LF.
std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  bool withDisplay;
  int status;
  const char* stdoutStart;  // what standard output begins with
  const char* stderrText;   // all of standard error
};

class OptionsE2eTest : public ::testing::TestWithParam<OptionCase> {};

// An option that opened a window would not end by itself; one that tried without a display
// would say "cannot open" and end with 1.
// The .exe under Wine as well, with a display (Wine itself needs one): its arguments are read as
// typed (UTF-16 from the UTF-8 of Wine's locale) and its lines end as Windows ends them.
TEST_P(OptionsE2eTest, AnswersWithoutAWindow) {
  const OptionCase& c = GetParam();
  const Abilities can = AbilitiesOf(TargetUnderTest());
  if (!can.options) GTEST_SKIP() << "options are a command's";
  if (!c.withDisplay && !can.commandLine) GTEST_SKIP() << "it needs a display to start";
  Launch launch;
  launch.args = c.args;
  launch.setEnv = {UTF8_LOCALE};
  if (!c.withDisplay) launch.unsetEnv = NO_DISPLAY;
  const std::unique_ptr<Program> program = StartProgram(launch);
  ASSERT_EQ(program->WaitForExit(END_TIMEOUT), c.status) << program->Stderr();
  EXPECT_EQ(WithoutCarriageReturns(program->Stdout()).rfind(c.stdoutStart, 0), 0u)
      << program->Stdout();
  EXPECT_EQ(WithoutCarriageReturns(program->Stderr()), c.stderrText);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, OptionsE2eTest,
    ::testing::Values(OptionCase{"help", {"--help"}, true, 0, USAGE_START, ""},
                      OptionCase{"help_no_display", {"--help"}, false, 0, USAGE_START, ""},
                      OptionCase{"h_no_display", {"-h"}, false, 0, USAGE_START, ""},
                      OptionCase{"version", {"--version"}, true, 0, VERSION_LINE, ""},
                      OptionCase{"version_no_display", {"--version"}, false, 0, VERSION_LINE, ""},
                      OptionCase{"unknown", {"--colour"}, true, 2, "", UNKNOWN_LINES},
                      OptionCase{"unknown_no_display", {"--colour"}, false, 2, "",
                                 UNKNOWN_LINES},
                      OptionCase{"unknown_non_latin", {"--цвет"}, true, 2, "",
                                 UNKNOWN_NON_LATIN_LINES}),
    CaseName());

TEST(OptionsE2eTest, NoWindowWithoutADisplayIsOneLineNamingTheProgram) {
  if (!AbilitiesOf(TargetUnderTest()).commandLine) GTEST_SKIP() << "a missing display is a command's";
  Launch launch;
  launch.unsetEnv = NO_DISPLAY;
  const std::unique_ptr<Program> program = StartProgram(launch);
  EXPECT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS);
  EXPECT_EQ(program->Stderr(),
            "kaprenia: cannot open a 1003 x 700 window: no X display is set (DISPLAY is empty)\n");
  EXPECT_EQ(program->Stdout(), "");
}

// The installed icon file as opaque ARGB pixels, read with libpng.
std::vector<std::uint32_t> ReadIconPng(int side) {
  const std::string path = std::string(ICON_DIR) + "/" + std::to_string(side) + "/" + ICON_FILE;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<std::uint32_t> argb;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return argb;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return argb;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    argb.push_back(OPAQUE | (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) |
                   rgb[i + 2]);
  }
  return argb;
}

// _NET_WM_ICON: width, height, pixels, again for each size.
struct IconEntry {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

std::vector<IconEntry> SplitIcons(const std::vector<std::uint32_t>& items) {
  std::vector<IconEntry> entries;
  std::size_t at = 0;
  while (at + 2 <= items.size()) {
    IconEntry entry;
    entry.width = static_cast<int>(items[at]);
    entry.height = static_cast<int>(items[at + 1]);
    const std::size_t count = static_cast<std::size_t>(entry.width) * entry.height;
    if (at + 2 + count > items.size()) break;
    entry.argb.assign(items.begin() + static_cast<long>(at + 2),
                      items.begin() + static_cast<long>(at + 2 + count));
    entries.push_back(entry);
    at += 2 + count;
  }
  EXPECT_EQ(at, items.size()) << "_NET_WM_ICON does not end with a whole icon";
  return entries;
}

// The window's icon in every size is the installed icon: the sizes the hicolor PNGs have are
// the same pixels, the smaller ones the same cells in smaller blocks.
TEST(IconE2eTest, WindowCarriesTheInstalledIcon) {
  if (!AbilitiesOf(TargetUnderTest()).windowIcon) GTEST_SKIP() << "no icon of this build";
  const std::unique_ptr<Program> program = StartProgram({});
  std::string why;
  ASSERT_TRUE(program->WaitForWindow(WINDOW_TIMEOUT, why)) << why;
  XSession session;
  ASSERT_TRUE(session.Ok()) << session.Error();
  const WindowId window = session.FindWindow(TITLE, WINDOW_TIMEOUT);
  ASSERT_NE(window, 0u);
  const std::vector<IconEntry> icons =
      SplitIcons(session.CardinalProperty(window, "_NET_WM_ICON"));
  ASSERT_FALSE(icons.empty()) << "no _NET_WM_ICON";

  bool hasPngSize = false;
  for (const IconEntry& icon : icons) {
    ASSERT_EQ(icon.width, icon.height) << "a square icon";
    ASSERT_GT(icon.width, 0);
    // The smallest installed PNG whose size is a multiple of the icon's.
    int pngSide = 0;
    for (const int side : PNG_SIDES) {
      if (pngSide == 0 && side % icon.width == 0) pngSide = side;
    }
    ASSERT_NE(pngSide, 0) << "no installed PNG to compare the " << icon.width << "-pixel icon with";
    hasPngSize |= pngSide == icon.width;
    const std::vector<std::uint32_t> png = ReadIconPng(pngSide);
    ASSERT_EQ(png.size(), static_cast<std::size_t>(pngSide * pngSide)) << "cannot read the PNG";
    const int block = pngSide / icon.width;
    int differing = 0;
    for (int y = 0; y < icon.width; ++y) {
      for (int x = 0; x < icon.width; ++x) {
        differing += icon.argb[static_cast<std::size_t>(y * icon.width + x)] !=
                     png[static_cast<std::size_t>(y * block * pngSide + x * block)];
      }
    }
    EXPECT_EQ(differing, 0) << "pixels of the " << icon.width << "-pixel icon unlike the "
                            << pngSide << "-pixel PNG";
  }
  EXPECT_TRUE(hasPngSize) << "no icon in a size the installed PNGs have";
  program->RequestClose();
  EXPECT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS);
}

}  // namespace
}  // namespace kaptest

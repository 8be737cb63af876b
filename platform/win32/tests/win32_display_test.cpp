// The Win32 window, under Wine or on Windows: its client area is the asked size at the asked
// place and cannot be resized; the window system's messages, posted to it as the system would,
// come out of Poll as the kit's clicks, keys and close requests; WM_PAINT repaints from the
// picture last shown.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "scale.h"
#include "win32_display.h"

namespace {

constexpr int WIDTH = 300;
constexpr int HEIGHT = 200;
constexpr int LEFT = 40;
constexpr int TOP = 30;
constexpr const wchar_t* WINDOW_CLASS = L"KapreniaWindow";
constexpr int MAX_POLLS = 10000;  // a queue is read dry long before this

class Win32DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    display_ = OpenWin32Display(WIDTH, HEIGHT, LEFT, TOP, MIN_SCALE, error);
    ASSERT_TRUE(display_) << error;
    const std::string title = "display test " + std::to_string(GetCurrentProcessId());
    display_->SetTitle(title);
    window_ = FindWindowW(WINDOW_CLASS, std::wstring(title.begin(), title.end()).c_str());
    ASSERT_NE(window_, nullptr);
    Drain();
  }

  // Every message the kit would act on, until the queue is empty.
  std::vector<DisplayEvent> Drain() {
    std::vector<DisplayEvent> seen;
    for (int i = 0; i < MAX_POLLS; ++i) {
      const DisplayEvent event = display_->Poll(true);
      if (event.kind == DisplayEvent::NOTHING) break;
      if (event.kind != DisplayEvent::OTHER) seen.push_back(event);
    }
    return seen;
  }

  void Post(UINT message, WPARAM w, int x = 0, int y = 0) {
    const LPARAM point = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    ASSERT_TRUE(PostMessageW(window_, message, w, point));
  }

  static void HoldControl(bool held) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = held ? 0x80 : 0;
    SetKeyboardState(keys);
  }

  std::unique_ptr<Display> display_;
  HWND window_ = nullptr;
};

// The frame's corner at the asked place, as Windows places windows; the client area, inside the
// caption and borders, of the asked size.
TEST_F(Win32DisplayTest, FrameAtTheAskedPlaceAroundAClientAreaOfTheAskedSize) {
  RECT client{};
  ASSERT_TRUE(GetClientRect(window_, &client));
  EXPECT_EQ(client.right - client.left, WIDTH);
  EXPECT_EQ(client.bottom - client.top, HEIGHT);
  RECT frame{};
  ASSERT_TRUE(GetWindowRect(window_, &frame));
  EXPECT_EQ(frame.left, LEFT);
  EXPECT_EQ(frame.top, TOP);
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(window_, &origin));
  EXPECT_GT(origin.y, frame.top) << "the caption is above the client area";
  EXPECT_EQ(frame.right - origin.x, origin.x - frame.left + WIDTH) << "borders alike left and right";
  const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
  EXPECT_EQ(style & WS_THICKFRAME, 0) << "no sizing border";
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0) << "no maximise control";
  EXPECT_NE(style & WS_SYSMENU, 0) << "a close control";
}

TEST_F(Win32DisplayTest, AReleaseIsAClickAtItsPointAlsoOffTheWindow) {
  Post(WM_LBUTTONDOWN, MK_LBUTTON, 10, 20);
  Post(WM_LBUTTONUP, 0, 12, 25);
  Post(WM_RBUTTONDOWN, MK_RBUTTON, 50, 60);
  Post(WM_RBUTTONUP, 0, -7, HEIGHT + 40);  // released left of and below the window
  const std::vector<DisplayEvent> seen = Drain();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, DisplayEvent::RELEASE);
  EXPECT_EQ(seen[0].click.type, LEFT_CLICK);
  EXPECT_EQ(seen[0].click.x, 12);
  EXPECT_EQ(seen[0].click.y, 25);
  EXPECT_EQ(seen[1].kind, DisplayEvent::RELEASE);
  EXPECT_EQ(seen[1].click.type, RIGHT_CLICK);
  EXPECT_EQ(seen[1].click.x, -7);
  EXPECT_EQ(seen[1].click.y, HEIGHT + 40);
}

// The press and the moves before a release are handled within the call that finds the release,
// as on X11: a click queued during a pause costs one look, so clicks are taken one a pass.
TEST_F(Win32DisplayTest, OneCallTakesAClickWithItsPressAndMoves) {
  constexpr int MOVES = 5;
  Post(WM_MOUSEMOVE, 0, 10, 20);
  Post(WM_LBUTTONDOWN, MK_LBUTTON, 10, 20);
  for (int i = 1; i <= MOVES; ++i) Post(WM_MOUSEMOVE, MK_LBUTTON, 10 + i, 20);
  Post(WM_LBUTTONUP, 0, 10 + MOVES, 20);
  const DisplayEvent event = display_->Poll(true);
  EXPECT_EQ(event.kind, DisplayEvent::RELEASE);
  EXPECT_EQ(event.click.x, 10 + MOVES);
  EXPECT_EQ(display_->Poll(true).kind, DisplayEvent::NOTHING);
}

// A stream of moves cannot hold one call: it returns having handled some, and the click after
// them still comes, once.
TEST_F(Win32DisplayTest, AFloodOfMovesIsWorkedOffOverSeveralCalls) {
  constexpr int MOVES = 2000;
  for (int i = 0; i < MOVES; ++i) Post(WM_MOUSEMOVE, 0, i % WIDTH, i % HEIGHT);
  Post(WM_LBUTTONDOWN, MK_LBUTTON, 1, 2);
  Post(WM_LBUTTONUP, 0, 3, 4);
  EXPECT_EQ(display_->Poll(true).kind, DisplayEvent::OTHER) << "moves left for the next call";
  const std::vector<DisplayEvent> seen = Drain();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, DisplayEvent::RELEASE);
  EXPECT_EQ(seen[0].click.x, 3);
}

TEST_F(Win32DisplayTest, AReleaseWhosePressWasElsewhereIsNoClick) {
  Post(WM_LBUTTONUP, 0, 12, 25);
  Post(WM_MBUTTONDOWN, MK_MBUTTON, 12, 25);
  Post(WM_MBUTTONUP, 0, 12, 25);
  EXPECT_TRUE(Drain().empty());
}

struct KeyCase {
  const char* name;
  UINT message;
  WPARAM code;
  bool control;
  int expected;  // the kit's key code
};

class Win32KeyTest : public Win32DisplayTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Win32KeyTest, BecomesTheKitsKey) {
  const KeyCase& c = GetParam();
  HoldControl(c.control);
  Post(c.message, c.code);
  const std::vector<DisplayEvent> seen = Drain();
  HoldControl(false);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, DisplayEvent::KEY);
  EXPECT_EQ(seen[0].key.code, c.expected);
  EXPECT_EQ(seen[0].key.control, c.control);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Win32KeyTest,
    ::testing::Values(KeyCase{"Return", WM_KEYDOWN, VK_RETURN, false, KEY_RETURN},
                      KeyCase{"Escape", WM_KEYDOWN, VK_ESCAPE, false, KEY_ESCAPE},
                      KeyCase{"Up", WM_KEYDOWN, VK_UP, false, KEY_UP},
                      KeyCase{"Down", WM_KEYDOWN, VK_DOWN, false, KEY_DOWN},
                      KeyCase{"CapitalTypedIsLowerCase", WM_CHAR, 'G', false, 'g'},
                      KeyCase{"Plus", WM_CHAR, '+', false, '+'},
                      KeyCase{"AccentedCapital", WM_CHAR, 0xC9, false, 0xE9},  // É gives é
                      KeyCase{"ControlQ", WM_KEYDOWN, 'Q', true, 'q'},
                      KeyCase{"ControlReturn", WM_KEYDOWN, VK_RETURN, true, KEY_RETURN}),
    [](const ::testing::TestParamInfo<KeyCase>& c) { return std::string(c.param.name); });

TEST_F(Win32DisplayTest, ALetterKeyTypesItsCharacterOnce) {
  Post(WM_KEYDOWN, 'G');
  const std::vector<DisplayEvent> seen = Drain();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, DisplayEvent::KEY);
  EXPECT_EQ(seen[0].key.code, 'g');
  EXPECT_FALSE(seen[0].key.control);
}

TEST_F(Win32DisplayTest, TheCloseControlIsACloseRequestAndTheWindowStays) {
  Post(WM_SYSCOMMAND, SC_CLOSE);
  const std::vector<DisplayEvent> seen = Drain();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, DisplayEvent::CLOSE);
  EXPECT_TRUE(IsWindow(window_)) << "the kit ends the program; the window is not destroyed first";
}

// A window-sized picture of one colour with a spot of another.
constexpr Pixel BACKGROUND = 0x2040A0;
constexpr Pixel SPOT = 0xFF8000;
Picture SpotPicture(const Rect& spot) {
  Picture picture(WIDTH, HEIGHT, BACKGROUND);
  FillArea(picture, spot, SPOT);
  return picture;
}

TEST_F(Win32DisplayTest, APaintRequestRepaintsFromThePictureShown) {
  constexpr Rect SPOT_AREA{100, 50, 30, 20};
  const Picture picture = SpotPicture(SPOT_AREA);
  display_->Show(picture, picture.Bounds());
  Drain();
  // Something else paints over the window; the system then asks it to paint itself again.
  HDC dc = GetDC(window_);
  RECT all{0, 0, WIDTH, HEIGHT};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ASSERT_TRUE(InvalidateRect(window_, nullptr, FALSE));
  Drain();
  auto at = [dc](int x, int y) {
    const COLORREF c = GetPixel(dc, x, y);
    return MakePixel(GetRValue(c), GetGValue(c), GetBValue(c));
  };
  EXPECT_EQ(at(0, 0), BACKGROUND);
  EXPECT_EQ(at(WIDTH - 1, HEIGHT - 1), BACKGROUND);
  EXPECT_EQ(at(SPOT_AREA.x, SPOT_AREA.y), SPOT);
  EXPECT_EQ(at(SPOT_AREA.Right() - 1, SPOT_AREA.Bottom() - 1), SPOT);
  EXPECT_EQ(at(SPOT_AREA.Right(), SPOT_AREA.y), BACKGROUND);
  ReleaseDC(window_, dc);
}

// ---- A scaled window -------------------------------------------------------------------------

constexpr int SCALE = 2;

// The window's client area and its corner on the screen.
RECT ClientOnScreen(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

// Every pending message handled.
void DrainAll(Display& display) {
  for (int i = 0; i < MAX_POLLS && display.Poll(true).kind != DisplayEvent::NOTHING; ++i) {
  }
}

// A window opened at `scale` (DESKTOP_SCALE: its monitor's), found by its title.
HWND OpenScaled(std::unique_ptr<Display>& display, int scale, const std::string& name) {
  std::string error;
  display = OpenWin32Display(WIDTH, HEIGHT, LEFT, TOP, scale, error);
  if (!display) return nullptr;
  const std::string title = name + " " + std::to_string(GetCurrentProcessId());
  display->SetTitle(title);
  return FindWindowW(WINDOW_CLASS, std::wstring(title.begin(), title.end()).c_str());
}

TEST(Win32ScaledTest, ShowsBlocksRepaintsWholeBlocksAndDividesReleasesBack) {
  std::unique_ptr<Display> display;
  const HWND window = OpenScaled(display, SCALE, "scaled test");
  ASSERT_NE(window, nullptr);
  const RECT client = ClientOnScreen(window);
  EXPECT_EQ(client.right - client.left, WIDTH * SCALE);
  EXPECT_EQ(client.bottom - client.top, HEIGHT * SCALE);

  constexpr Rect SPOT_AREA{101, 51, 3, 2};
  const Picture picture = SpotPicture(SPOT_AREA);
  display->Show(picture, picture.Bounds());
  DrainAll(*display);
  HDC dc = GetDC(window);
  auto at = [dc](int x, int y) {
    const COLORREF c = GetPixel(dc, x, y);
    return MakePixel(GetRValue(c), GetGValue(c), GetBValue(c));
  };
  // Every device pixel of the spot's blocks and of the blocks round it.
  // Every device pixel of the spot's blocks and of the blocks round it that lies in `limit`.
  const auto checkBlocks = [&](const char* when, const RECT& limit) {
    for (int y = SPOT_AREA.y - 1; y <= SPOT_AREA.Bottom(); ++y) {
      for (int x = SPOT_AREA.x - 1; x <= SPOT_AREA.Right(); ++x) {
        const Pixel wanted = picture.Get(x, y);
        for (int d = 0; d < SCALE * SCALE; ++d) {
          const POINT p{x * SCALE + d % SCALE, y * SCALE + d / SCALE};
          if (!PtInRect(&limit, p)) continue;
          EXPECT_EQ(at(p.x, p.y), wanted) << when << ": picture pixel " << x << ", " << y;
        }
      }
    }
  };
  const RECT everywhere{0, 0, WIDTH * SCALE, HEIGHT * SCALE};
  checkBlocks("shown", everywhere);
  // Painted over, and asked to repaint from the middle of one block to the middle of another:
  // the blocks cut by the edges are painted too (the paint is clipped to the asked rectangle).
  FillRect(dc, &everywhere, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const RECT odd{SPOT_AREA.x * SCALE - 1, SPOT_AREA.y * SCALE - 1, SPOT_AREA.Right() * SCALE + 1,
                 SPOT_AREA.Bottom() * SCALE + 1};
  ASSERT_TRUE(InvalidateRect(window, &odd, FALSE));
  DrainAll(*display);
  checkBlocks("repainted", odd);
  ReleaseDC(window, dc);

  // Releases at both ends of a block, and off the window to its left.
  const POINT device[] = {{24, 50}, {25, 51}, {-7, HEIGHT * SCALE + 41}};
  const POINT wanted[] = {{12, 25}, {12, 25}, {-4, HEIGHT + 20}};
  for (const POINT p : device) {
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    PostMessageW(window, WM_LBUTTONUP, 0,
                 MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
  }
  std::vector<Click> clicks;
  for (int i = 0; i < MAX_POLLS; ++i) {
    const DisplayEvent event = display->Poll(true);
    if (event.kind == DisplayEvent::NOTHING) break;
    if (event.kind == DisplayEvent::RELEASE) clicks.push_back(event.click);
  }
  ASSERT_EQ(clicks.size(), std::size(wanted));
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    EXPECT_EQ(clicks[i].x, wanted[i].x) << i;
    EXPECT_EQ(clicks[i].y, wanted[i].y) << i;
  }
}

struct DpiChangeCase {
  const char* name;
  int asked;      // the window's scale argument
  UINT newDpi;    // of the monitor it moved to
  int scale;      // the scale it then shows at
};

class Win32DpiChangeTest : public ::testing::TestWithParam<DpiChangeCase> {};

// Moved to a monitor of another DPI, the window takes its scale (unless one was asked for) and
// its frame stands at the place Windows suggests.
TEST_P(Win32DpiChangeTest, TheWindowTakesTheNewScaleWhereWindowsSuggests) {
  const DpiChangeCase& c = GetParam();
  std::unique_ptr<Display> display;
  const HWND window = OpenScaled(display, c.asked, std::string("dpi test ") + c.name);
  ASSERT_NE(window, nullptr);
  DrainAll(*display);
  RECT suggested{200, 150, 900, 700};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(c.newDpi, c.newDpi),
               reinterpret_cast<LPARAM>(&suggested));
  RECT frame{};
  ASSERT_TRUE(GetWindowRect(window, &frame));
  EXPECT_EQ(frame.left, suggested.left);
  EXPECT_EQ(frame.top, suggested.top);
  // The frame for a client area of the new scale at the new DPI, as Windows measures it where
  // it can (here the monitor stays at its own DPI, so the frame drawn may differ from it).
  using AdjustForDpiCall = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  const auto adjust = reinterpret_cast<AdjustForDpiCall>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  RECT wanted{0, 0, WIDTH * c.scale, HEIGHT * c.scale};
  const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
  if (adjust == nullptr || adjust(&wanted, style, FALSE, exStyle, c.newDpi) == 0) {
    AdjustWindowRectEx(&wanted, style, FALSE, exStyle);
  }
  EXPECT_EQ(frame.right - frame.left, wanted.right - wanted.left);
  EXPECT_EQ(frame.bottom - frame.top, wanted.bottom - wanted.top);
  // A release is divided by the new scale.
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(6 * c.scale + c.scale - 1, 9 * c.scale));
  Click click;
  for (int i = 0; i < MAX_POLLS; ++i) {
    const DisplayEvent event = display->Poll(true);
    if (event.kind == DisplayEvent::NOTHING) break;
    if (event.kind == DisplayEvent::RELEASE) click = event.click;
  }
  EXPECT_EQ(click.x, 6);
  EXPECT_EQ(click.y, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Win32DpiChangeTest,
    ::testing::Values(DpiChangeCase{"To200", DESKTOP_SCALE, 192, 2},
                      DpiChangeCase{"To300", DESKTOP_SCALE, 288, 3},
                      DpiChangeCase{"To150", DESKTOP_SCALE, 144, 1},
                      DpiChangeCase{"AskedKeepsItsScale", 2, 288, 2}),
    [](const ::testing::TestParamInfo<DpiChangeCase>& p) { return std::string(p.param.name); });

}  // namespace

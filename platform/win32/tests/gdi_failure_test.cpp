// A call of Windows that fails while the kit draws (GetDC, SetDIBitsToDevice, TextOutW,
// GetTextExtentPoint32W) is told as the kit tells any failed drawing operation: one line on
// standard output, "Fatal Error: " and the call's name, however often it fails; the program goes
// on, and once the call works again what is drawn next reaches the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "display.h"
#include "gdi_calls.h"
#include "scale.h"
#include "win32_display.h"
#include "window.h"

namespace {

constexpr int WIDTH = 200;
constexpr int HEIGHT = 120;
constexpr int LEFT = 60;
constexpr int TOP = 40;
constexpr int FONT_SIZE = 16;
constexpr const char* TEXT = "GO";
constexpr int TEXT_X = 10;
constexpr int TEXT_Y = 10;
constexpr int TEXT_AFTER_X = 100;  // where text is drawn once the call works again
constexpr Rect SPOT{20, 60, 30, 20};
constexpr Rect SPOT_AFTER{120, 60, 30, 20};
constexpr color SPOT_COLOUR{255, 128, 0};
constexpr color SPOT_AFTER_COLOUR{32, 64, 160};
constexpr int TRIES = 3;  // each failing call fails this often, and is told once

// Each call failing as Windows may fail it: with an error code where the call sets one.
HDC WINAPI NoDC(HWND) {
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}
int WINAPI NoCopy(HDC, int, int, DWORD, DWORD, int, int, UINT, UINT, const VOID*,
                  const BITMAPINFO*, UINT) {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return 0;
}
BOOL WINAPI NoText(HDC, int, int, LPCWSTR, int) { return FALSE; }
BOOL WINAPI NoExtent(HDC, LPCWSTR, int, LPSIZE) { return FALSE; }

struct FailureCase {
  const char* call;  // the name the line gives
  void (*fail)(GdiCalls&);
};

const FailureCase CASES[] = {
    {"GetDC", [](GdiCalls& calls) { calls.getDC = NoDC; }},
    {"SetDIBitsToDevice", [](GdiCalls& calls) { calls.setDIBitsToDevice = NoCopy; }},
    {"TextOutW", [](GdiCalls& calls) { calls.textOut = NoText; }},
    {"GetTextExtentPoint32W", [](GdiCalls& calls) { calls.getTextExtent = NoExtent; }},
};

// Windows' own calls back however the test ends.
class GdiFailureTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  void TearDown() override { Gdi() = saved_; }
  const GdiCalls saved_ = Gdi();
};

void DrawTextAndSpot(window& w, int textX, const Rect& spot, const color& spotColour) {
  w.SetPen(BLACK);
  w.SetFont(FONT_SIZE, 0, SWISS);
  w.DrawString(textX, TEXT_Y, TEXT);
  w.SetPen(spotColour);
  w.SetBrush(spotColour);
  w.DrawRectangle(spot.x, spot.y, spot.Right(), spot.Bottom(), FILLED);
  w.UpdateBuffer();
}

// What the window shows at (x, y), read back from Windows.
color Shown(HWND handle, int x, int y) {
  HDC dc = GetDC(handle);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(handle, dc);
  return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

TEST_P(GdiFailureTest, IsToldOnceOnStandardOutputAndTheProgramGoesOn) {
  const FailureCase& c = GetParam();
  ::testing::internal::CaptureStdout();
  c.fail(Gdi());
  std::string error;
  std::unique_ptr<Display> display = OpenWin32Display(WIDTH, HEIGHT, LEFT, TOP, MIN_SCALE, error);
  ASSERT_TRUE(display) << error;
  const std::string title = "gdi failure test " + std::to_string(GetCurrentProcessId());
  display->SetTitle(title);
  HWND handle = FindWindowW(nullptr, std::wstring(title.begin(), title.end()).c_str());
  ASSERT_NE(handle, nullptr);
  window w(std::move(display), WIDTH, HEIGHT);
  w.SetBuffering(true);
  for (int i = 0; i < TRIES; ++i) DrawTextAndSpot(w, TEXT_X, SPOT, SPOT_COLOUR);

  Gdi() = saved_;
  DrawTextAndSpot(w, TEXT_AFTER_X, SPOT_AFTER, SPOT_AFTER_COLOUR);
  const std::string printed = ::testing::internal::GetCapturedStdout();

  ASSERT_FALSE(printed.empty()) << "the failure was not told";
  EXPECT_EQ(printed.rfind("Fatal Error: ", 0), 0u) << printed;
  EXPECT_NE(printed.find(c.call), std::string::npos) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_EQ(printed.back(), '\n') << printed;
  // Gone on: what is drawn after reaches the window, its text too.
  EXPECT_TRUE(Shown(handle, SPOT_AFTER.x, SPOT_AFTER.y) == SPOT_AFTER_COLOUR);
  EXPECT_TRUE(Shown(handle, SPOT_AFTER.Right() - 1, SPOT_AFTER.Bottom() - 1) == SPOT_AFTER_COLOUR);
  bool ink = false;
  for (int y = TEXT_Y; y < TEXT_Y + FONT_SIZE && !ink; ++y) {
    for (int x = TEXT_AFTER_X; x < TEXT_AFTER_X + 2 * FONT_SIZE && !ink; ++x) {
      ink = !(Shown(handle, x, y) == WHITE);
    }
  }
  EXPECT_TRUE(ink) << "no text drawn after the call works again";
}

INSTANTIATE_TEST_SUITE_P(Calls, GdiFailureTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<FailureCase>& c) {
                           return std::string(c.param.call);
                         });

}  // namespace

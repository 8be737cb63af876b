// The kit's window on Windows: a fixed-size window whose client area is the kit's picture,
// painted with SetDIBitsToDevice from the picture's own memory (32-bit pixels 0x00RRGGBB are a
// top-down DIB as they are). Messages are taken one at a time; button releases become clicks at
// the release point, also of a press on the window released off it (the mouse is captured while
// a button is down); keys become the kit's keys. WM_PAINT repaints from the last shown picture.
// At a scale above 1 (asked for, or the monitor's DPI: the process is per-monitor aware) the
// client area is that many times larger, each pixel stretched to a whole block (StretchDIBits
// without blending), and mouse positions divided back; moved to a monitor of another DPI
// (WM_DPICHANGED) the window takes that monitor's scale, unless one was asked for.
#include "win32_display.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <windowsx.h>

#include <chrono>
#include <deque>
#include <vector>

#include "backend.h"
#include "gdi_calls.h"
#include "scale.h"
#include "win32_frame.h"
#include "win32_keys.h"
#include "win32_messages.h"
#include "win32_strings.h"

namespace {

constexpr const wchar_t* WINDOW_CLASS = L"KapreniaWindow";
// Fixed size: a caption with the close and minimise controls, no sizing border, no maximise.
constexpr DWORD WINDOW_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD WINDOW_EX_STYLE = 0;
constexpr int LARGEST_SIDE = 32767;  // GDI coordinates are 16-bit on some paths
constexpr WORD PICTURE_BITS_PER_PIXEL = 32;
constexpr int ICON_RESOURCE = 1;  // the application icon in the .exe's resources
// After a look that found the queue empty, the next this soon is answered without asking: a
// click waits at most this much longer, and a figure's rows, each shown with its own look, do
// not pay for a second one each.
constexpr std::chrono::milliseconds ASK_INTERVAL{1};
// A message of the program's own range that nothing sends (see Show).
constexpr UINT NEVER_SENT = WM_APP;
// The most messages one call handles before it returns: moves and presses come a few a click.
constexpr int MESSAGES_PER_CALL = 64;

// A message the window procedure took that the kit must see (a close request), a failed
// repaint to be told, and the window's scale.
struct WindowState {
  std::deque<DisplayEvent> pending;
  const Picture* shown = nullptr;  // the picture last shown: WM_PAINT repaints from it
  std::string failure;             // why the last repaint failed, until told
  int width = 0;                   // the picture's size
  int height = 0;
  int scale = MIN_SCALE;      // device pixels a side of each picture pixel
  bool scaleAsked = false;    // by the program: kept on every monitor
};

// The calls of Windows 10 (1607) for per-monitor DPI, found at run time: Windows 7 and 8 lack
// them, and have one DPI for the whole system.
using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using AdjustForDpiCall = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

template <typename Call>
Call User32Call(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 != nullptr ? reinterpret_cast<Call>(reinterpret_cast<void*>(
                                 GetProcAddress(user32, name)))
                           : nullptr;
}

// The DPI the window is shown at: its monitor's, else the system's.
UINT WindowDpi(HWND window) {
  static const auto getDpiForWindow = User32Call<GetDpiForWindowCall>("GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    if (const UINT dpi = getDpiForWindow(window); dpi != 0) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : static_cast<UINT>(STANDARD_DPI);
}

// The frame's size round a client area of width x height at `dpi`: measured at that DPI where
// Windows can (a caption is taller at 200 %), else at the system's.
SIZE FrameSize(int width, int height, UINT dpi) {
  static const auto adjustForDpi = User32Call<AdjustForDpiCall>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, width, height};
  if (adjustForDpi == nullptr ||
      adjustForDpi(&frame, WINDOW_STYLE, FALSE, WINDOW_EX_STYLE, dpi) == 0) {
    AdjustWindowRectEx(&frame, WINDOW_STYLE, FALSE, WINDOW_EX_STYLE);
  }
  return {frame.right - frame.left, frame.bottom - frame.top};
}

// A top-down DIB header for `height` rows of a picture `width` pixels wide.
BITMAPINFO RowsHeader(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: the first row is the top one
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = PICTURE_BITS_PER_PIXEL;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// Copies `area` (already inside the picture) to the window's device context, each pixel a block
// of `scale`; the failure to tell when it cannot, else empty.
std::string Blit(HDC dc, const Picture& picture, const Rect& area, int scale) {
  const BITMAPINFO info = RowsHeader(picture.Width(), area.h);
  SetLastError(ERROR_SUCCESS);
  if (scale > 1) {
    // Whole blocks: each source pixel repeated, none blended with its neighbours.
    SetStretchBltMode(dc, COLORONCOLOR);
    const Rect shown = DeviceArea(area, scale);
    const int copied = Gdi().stretchDIBits(dc, shown.x, shown.y, shown.w, shown.h, area.x, 0,
                                           area.w, area.h, picture.Row(area.y), &info,
                                           DIB_RGB_COLORS, SRCCOPY);
    return copied == 0 ? CallFailed("StretchDIBits") + ": the window shows an older picture"
                       : std::string();
  }
  const int copied = Gdi().setDIBitsToDevice(
      dc, area.x, area.y, static_cast<DWORD>(area.w), static_cast<DWORD>(area.h), area.x, 0, 0,
      static_cast<UINT>(area.h), picture.Row(area.y), &info, DIB_RGB_COLORS);
  return copied == 0 ? CallFailed("SetDIBitsToDevice") + ": the window shows an older picture"
                     : std::string();
}

// The window moved to a monitor of another DPI: its scale, then its frame for that scale at the
// place Windows suggests, and all of it painted again.
void ChangeDpi(HWND window, WindowState& state, UINT dpi, const RECT& suggested) {
  if (!state.scaleAsked) state.scale = ScaleOfDpi(dpi);
  const SIZE frame = FrameSize(state.width * state.scale, state.height * state.scale, dpi);
  SetWindowPos(window, nullptr, suggested.left, suggested.top, frame.cx, frame.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window, nullptr, FALSE);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_CLOSE:
      // The kit decides: it ends the program as its own end does. The window stays till then.
      if (state != nullptr) state->pending.push_back({DisplayEvent::CLOSE, {}, {}});
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (state != nullptr && state->shown != nullptr) {
        const Picture& picture = *state->shown;
        const Rect asked{paint.rcPaint.left, paint.rcPaint.top,
                         paint.rcPaint.right - paint.rcPaint.left,
                         paint.rcPaint.bottom - paint.rcPaint.top};
        const Rect area = Intersect(PictureAreaOf(asked, state->scale), picture.Bounds());
        if (!area.Empty()) {
          if (std::string failed = Blit(dc, picture, area, state->scale); !failed.empty()) {
            state->failure = std::move(failed);
          }
        }
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SYSCOMMAND:
      // Alt alone, F10 or Alt with a letter ask for the menu's keyboard mode, whose modal loop
      // would hold the kit's call until Esc; the window has no menu to offer.
      if (IsKeyboardMenuRequest(wParam)) return 0;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel: no flash of the class brush
    case WM_DPICHANGED:
      if (state != nullptr) {
        ChangeDpi(window, *state, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      }
      return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

HeldKeys Held() {
  const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  return {down(VK_CONTROL), down(VK_MENU), down(VK_SHIFT)};
}

class Win32Display : public Display {
 public:
  Win32Display(HWND window, std::unique_ptr<WindowState> state)
      : window_(window), state_(std::move(state)) {
    AskDC();  // a failure is told at the first Show: the kit hears none before
  }

  ~Win32Display() override {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
    DestroyWindow(window_);
  }
  Win32Display(const Win32Display&) = delete;
  Win32Display& operator=(const Win32Display&) = delete;

  void SetTitle(const std::string& title) override {
    SetWindowTextW(window_, WideFromUtf8(title).c_str());
  }

  void Show(const Picture& picture, std::span<const Rect> areas) override {
    state_->shown = &picture;
    TellRepaintFailure();
    if (HaveDC()) {
      for (const Rect& area : areas) {
        const Rect clipped = Intersect(area, picture.Bounds());
        if (clipped.Empty()) continue;
        if (const std::string failed = Blit(dc_, picture, clipped, state_->scale);
            !failed.empty()) {
          TellFailure(failed);
          break;  // the rest would fail alike
        }
      }
    }
    // Under Wine what is drawn reaches the screen when a look at the queue finds nothing. When
    // this look finds clicks waiting, a second one for a message no one sends finds nothing, so
    // every picture shown is seen while clicks queue up. Both leave the queue as it is.
    MSG message;
    const bool found = PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) != 0;
    if (found) PeekMessageW(&message, window_, NEVER_SENT, NEVER_SENT, PM_NOREMOVE);
    NoteLook(found);
  }

  DisplayEvent Poll(bool now) override {
    TellRepaintFailure();
    if (!state_->pending.empty()) return TakePending();
    if (!now && emptySeen_ && std::chrono::steady_clock::now() - lastLook_ < ASK_INTERVAL) {
      return {};
    }
    // Messages the kit has no use for are handled here and the look goes on, as the X11 window
    // does, so that a click costs one call; a bound keeps a stream of moves from holding it.
    for (int handled = 0; handled < MESSAGES_PER_CALL; ++handled) {
      MSG message;
      const bool found = PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0;
      NoteLook(found);
      if (!found) break;  // looking may have run the window procedure for a message sent to it
      if (const DisplayEvent event = Handle(message); event.kind != DisplayEvent::OTHER) {
        return event;
      }
      if (!state_->pending.empty()) return TakePending();
    }
    if (!state_->pending.empty()) return TakePending();
    return emptySeen_ ? DisplayEvent{} : DisplayEvent{DisplayEvent::OTHER, {}, {}};
  }

 private:
  // The window's own device context: a GetDC that failed is tried again at each Show (the
  // picture waits in the kit meanwhile), and told when it fails.
  bool HaveDC() {
    if (dc_ == nullptr && noDC_.empty()) AskDC();
    if (dc_ != nullptr) return true;
    TellFailure(noDC_ + ": the window shows an older picture");
    noDC_.clear();
    return false;
  }

  void AskDC() {
    SetLastError(ERROR_SUCCESS);
    dc_ = Gdi().getDC(window_);
    if (dc_ == nullptr) noDC_ = CallFailed("GetDC");
  }

  void TellRepaintFailure() {
    if (state_->failure.empty()) return;
    TellFailure(state_->failure);
    state_->failure.clear();
  }

  // One message: the kit's event, or OTHER once it is handled.
  DisplayEvent Handle(MSG& message) {
    switch (message.message) {
      case WM_LBUTTONDOWN: return Press(message, MK_LBUTTON);
      case WM_RBUTTONDOWN: return Press(message, MK_RBUTTON);
      case WM_LBUTTONUP: return Release(message, MK_LBUTTON, LEFT_CLICK);
      case WM_RBUTTONUP: return Release(message, MK_RBUTTON, RIGHT_CLICK);
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_CHAR:
      case WM_SYSCHAR: {
        const UINT virtualKey = static_cast<UINT>(message.wParam);
        const bool keyMessage = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
        const KeyTranslation key = TranslateKey(
            message.message, message.wParam, Held(),
            keyMessage ? MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR) : 0);
        if (key.action == KeyTranslation::KEY) return {DisplayEvent::KEY, {}, key.key};
        // A character the kit does not take is no one's: WM_SYSCHAR would only beep.
        if (!keyMessage) return {DisplayEvent::OTHER, {}, {}};
        // Queues the character typed; Alt+F4 and the like still reach DefWindowProc.
        if (key.action == KeyTranslation::TRANSLATE) TranslateMessage(&message);
        DispatchMessageW(&message);
        return {DisplayEvent::OTHER, {}, {}};
      }
      default:
        DispatchMessageW(&message);
        return {DisplayEvent::OTHER, {}, {}};
    }
  }

  void NoteLook(bool found) {
    emptySeen_ = !found;
    lastLook_ = std::chrono::steady_clock::now();
  }

  DisplayEvent TakePending() {
    const DisplayEvent event = state_->pending.front();
    state_->pending.pop_front();
    return event;
  }

  // While a button is down every mouse message comes here, wherever the pointer goes.
  DisplayEvent Press(const MSG& message, int button) {
    pressed_ |= button;
    SetCapture(window_);
    DispatchMessageW(&message);
    return {DisplayEvent::OTHER, {}, {}};
  }

  // The release of a press on the window is a click at the release point, in client
  // coordinates even off the window; a release whose press was elsewhere is not.
  DisplayEvent Release(const MSG& message, int button, clicktype type) {
    const bool ours = (pressed_ & button) != 0;
    pressed_ &= ~button;
    if (pressed_ == 0) ReleaseCapture();
    if (!ours) return {DisplayEvent::OTHER, {}, {}};
    const int scale = state_->scale;
    return {DisplayEvent::RELEASE,
            {type, PicturePoint(GET_X_LPARAM(message.lParam), scale),
             PicturePoint(GET_Y_LPARAM(message.lParam), scale)},
            {}};
  }

  HWND window_;
  HDC dc_ = nullptr;  // the class's own DC (CS_OWNDC): kept for the window's life
  std::string noDC_;  // why the last GetDC failed, until told
  std::unique_ptr<WindowState> state_;
  int pressed_ = 0;  // MK_ bits of the buttons pressed on the window
  bool emptySeen_ = false;  // the last look found the queue empty...
  std::chrono::steady_clock::time_point lastLook_;  // ...at this time
};

bool RegisterWindowClass(HINSTANCE instance, std::string& error) {
  WNDCLASSEXW windowClass{};
  if (GetClassInfoExW(instance, WINDOW_CLASS, &windowClass) != 0) return true;
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_OWNDC;  // no CS_DBLCLKS: a quick second click is a click like any
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(ICON_RESOURCE));
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = WINDOW_CLASS;
  if (RegisterClassExW(&windowClass) == 0) {
    error = "the window class cannot be registered: " + SystemMessage(GetLastError());
    return false;
  }
  return true;
}

// The work area of the monitor that holds the point, or of the main one.
Rect WorkArea(int x, int y) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTOPRIMARY), &monitor) == 0) {
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  const RECT& work = monitor.rcWork;
  return {work.left, work.top, work.right - work.left, work.bottom - work.top};
}

bool FitsGdi(int width, int height) {
  return width >= 1 && height >= 1 && width <= LARGEST_SIDE && height <= LARGEST_SIDE;
}

std::string TooLarge() {
  return "a window is 1 to " + std::to_string(LARGEST_SIDE) + " pixels wide and high";
}

}  // namespace

std::unique_ptr<Display> OpenWin32Display(int width, int height, int x, int y, int scale,
                                          std::string& error) {
  RouteMessages();
  if (!FitsGdi(width, height)) {
    error = TooLarge();
    return nullptr;
  }
  // The process is per-monitor DPI aware by its manifest (data/windows/): a device pixel is a
  // pixel of the screen, and the window's scale is the whole number of 96ths in its monitor's
  // DPI, unless the program asked for one.
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(instance, error)) return nullptr;
  // Made hidden first: its monitor's DPI is known once it exists, and its size follows from it.
  HWND window = CreateWindowExW(WINDOW_EX_STYLE, WINDOW_CLASS, L"", WINDOW_STYLE, x, y, width,
                                height, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    error = "the window cannot be created: " + SystemMessage(GetLastError());
    return nullptr;
  }
  const UINT dpi = WindowDpi(window);
  const bool asked = scale != DESKTOP_SCALE;
  if (!asked) scale = ScaleOfDpi(dpi);
  if (!FitsGdi(width * scale, height * scale)) {
    DestroyWindow(window);
    error = TooLarge() + " (" + std::to_string(width) + " x " + std::to_string(height) +
            " at scale " + std::to_string(scale) + ")";
    return nullptr;
  }
  // The frame goes round a client area of the scaled size; the frame itself is put at the asked
  // corner of the work area, as Windows places a window, so its caption is on the screen.
  const SIZE frame = FrameSize(width * scale, height * scale, dpi);
  const Rect placed = PlaceFrame(x, y, frame.cx, frame.cy, WorkArea(x, y));
  SetWindowPos(window, nullptr, placed.x, placed.y, placed.w, placed.h,
               SWP_NOZORDER | SWP_NOACTIVATE);
  auto state = std::make_unique<WindowState>();
  state->width = width;
  state->height = height;
  state->scale = scale;
  state->scaleAsked = asked;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.get()));
  auto display = std::make_unique<Win32Display>(window, std::move(state));
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  return display;
}

std::unique_ptr<Display> OpenDisplay(int width, int height, int x, int y, int scale,
                                     std::string& error) {
  return OpenWin32Display(width, height, x, y, scale, error);
}

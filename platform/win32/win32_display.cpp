// The kit's window on Windows: a fixed-size window whose client area is the kit's picture,
// painted with SetDIBitsToDevice from the picture's own memory (32-bit pixels 0x00RRGGBB are a
// top-down DIB as they are). Messages are taken one at a time; button releases become clicks at
// the release point, also of a press on the window released off it (the mouse is captured while
// a button is down); keys become the kit's keys. WM_PAINT repaints from the last shown picture.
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

// A message the window procedure took that the kit must see (a close request), and a failed
// repaint to be told.
struct WindowState {
  std::deque<DisplayEvent> pending;
  const Picture* shown = nullptr;  // the picture last shown: WM_PAINT repaints from it
  std::string failure;             // why the last repaint failed, until told
};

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

// Copies `area` (already inside the picture) to the window's device context; the failure to
// tell when it cannot, else empty.
std::string Blit(HDC dc, const Picture& picture, const Rect& area) {
  const BITMAPINFO info = RowsHeader(picture.Width(), area.h);
  SetLastError(ERROR_SUCCESS);
  const int copied = Gdi().setDIBitsToDevice(
      dc, area.x, area.y, static_cast<DWORD>(area.w), static_cast<DWORD>(area.h), area.x, 0, 0,
      static_cast<UINT>(area.h), picture.Row(area.y), &info, DIB_RGB_COLORS);
  return copied == 0 ? CallFailed("SetDIBitsToDevice") + ": the window shows an older picture"
                     : std::string();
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
        const Rect area = Intersect(asked, picture.Bounds());
        if (!area.Empty()) {
          if (std::string failed = Blit(dc, picture, area); !failed.empty()) {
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
        if (const std::string failed = Blit(dc_, picture, clipped); !failed.empty()) {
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
    return {DisplayEvent::RELEASE,
            {type, GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)},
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

}  // namespace

std::unique_ptr<Display> OpenWin32Display(int width, int height, int x, int y, std::string& error) {
  RouteMessages();
  if (width < 1 || height < 1 || width > LARGEST_SIDE || height > LARGEST_SIDE) {
    error = "a window is 1 to " + std::to_string(LARGEST_SIDE) + " pixels wide and high";
    return nullptr;
  }
  // The process is DPI aware by its manifest (data/windows/): a pixel of the picture is a pixel
  // of the screen, and the frame's sizes below are the screen's own.
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(instance, error)) return nullptr;
  // The frame goes round a client area of the asked size; the frame itself is put at the asked
  // corner of the work area, as Windows places a window, so its caption is on the screen.
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, WINDOW_STYLE, FALSE, WINDOW_EX_STYLE);
  const Rect placed = PlaceFrame(x, y, frame.right - frame.left, frame.bottom - frame.top,
                                 WorkArea(x, y));
  HWND window = CreateWindowExW(WINDOW_EX_STYLE, WINDOW_CLASS, L"", WINDOW_STYLE, placed.x,
                                placed.y, placed.w, placed.h, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    error = "the window cannot be created: " + SystemMessage(GetLastError());
    return nullptr;
  }
  auto state = std::make_unique<WindowState>();
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.get()));
  auto display = std::make_unique<Win32Display>(window, std::move(state));
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  return display;
}

std::unique_ptr<Display> OpenDisplay(int width, int height, int x, int y, std::string& error) {
  return OpenWin32Display(width, height, x, y, error);
}

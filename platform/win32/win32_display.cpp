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

// A message the window procedure took that the kit must see (a close request).
struct WindowState {
  std::deque<DisplayEvent> pending;
  const Picture* shown = nullptr;  // the picture last shown: WM_PAINT repaints from it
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

// Copies `area` (already inside the picture) to the window's device context.
void Blit(HDC dc, const Picture& picture, const Rect& area) {
  const BITMAPINFO info = RowsHeader(picture.Width(), area.h);
  SetDIBitsToDevice(dc, area.x, area.y, static_cast<DWORD>(area.w), static_cast<DWORD>(area.h),
                    area.x, 0, 0, static_cast<UINT>(area.h), picture.Row(area.y), &info,
                    DIB_RGB_COLORS);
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
        if (!area.Empty()) Blit(dc, picture, area);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel: no flash of the class brush
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The kit's key for a named key, or 0.
int NamedKey(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_RETURN: return KEY_RETURN;
    case VK_ESCAPE: return KEY_ESCAPE;
    case VK_UP: return KEY_UP;
    case VK_DOWN: return KEY_DOWN;
    default: return 0;
  }
}

bool ControlHeld() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// Lower case by Unicode's rules, not the C locale's (which knows only ASCII): CharLowerW given a
// value below 0x10000 lowers that one character.
int LowerCase(unsigned code) {
  const auto lowered = reinterpret_cast<ULONG_PTR>(
      CharLowerW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(code & 0xFFFF))));
  return static_cast<int>(lowered & 0xFFFF);
}

class Win32Display : public Display {
 public:
  Win32Display(HWND window, std::unique_ptr<WindowState> state)
      : window_(window), dc_(GetDC(window)), state_(std::move(state)) {}

  ~Win32Display() override {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ReleaseDC(window_, dc_);
    DestroyWindow(window_);
  }
  Win32Display(const Win32Display&) = delete;
  Win32Display& operator=(const Win32Display&) = delete;

  void SetTitle(const std::string& title) override {
    SetWindowTextW(window_, WideFromUtf8(title).c_str());
  }

  void Show(const Picture& picture, std::span<const Rect> areas) override {
    state_->shown = &picture;
    for (const Rect& area : areas) {
      const Rect clipped = Intersect(area, picture.Bounds());
      if (!clipped.Empty()) Blit(dc_, picture, clipped);
    }
    // Under Wine what is drawn reaches the screen when a look at the queue finds it empty; this
    // look leaves the queue as it is, so no click is taken out of turn.
    MSG message;
    NoteLook(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) != 0);
  }

  DisplayEvent Poll(bool now) override {
    if (!state_->pending.empty()) return TakePending();
    if (!now && emptySeen_ && std::chrono::steady_clock::now() - lastLook_ < ASK_INTERVAL) {
      return {};
    }
    MSG message;
    const bool found = PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0;
    NoteLook(found);
    if (!found) {
      // Looking may have run the window procedure for a message sent to it (a close request).
      return state_->pending.empty() ? DisplayEvent{} : TakePending();
    }
    switch (message.message) {
      case WM_LBUTTONDOWN: return Press(message, MK_LBUTTON);
      case WM_RBUTTONDOWN: return Press(message, MK_RBUTTON);
      case WM_LBUTTONUP: return Release(message, MK_LBUTTON, LEFT_CLICK);
      case WM_RBUTTONUP: return Release(message, MK_RBUTTON, RIGHT_CLICK);
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        if (const int named = NamedKey(message.wParam); named != 0) {
          return {DisplayEvent::KEY, {}, {named, ControlHeld()}};
        }
        if (ControlHeld()) {
          // With Control a letter types a control character: the key's own character instead.
          const UINT typed = MapVirtualKeyW(static_cast<UINT>(message.wParam), MAPVK_VK_TO_CHAR);
          if (typed != 0) return {DisplayEvent::KEY, {}, {LowerCase(typed & 0xFFFF), true}};
          return {DisplayEvent::OTHER, {}, {}};
        }
        TranslateMessage(&message);  // queues the WM_CHAR of the character typed
        DispatchMessageW(&message);
        return {DisplayEvent::OTHER, {}, {}};
      }
      case WM_CHAR: {
        const auto unit = static_cast<unsigned>(message.wParam);
        // Control characters come from named keys, already told; half a surrogate pair is not
        // a character of its own.
        if (unit < 0x20 || unit == 0x7F || (unit >= 0xD800 && unit <= 0xDFFF)) {
          return {DisplayEvent::OTHER, {}, {}};
        }
        return {DisplayEvent::KEY, {}, {LowerCase(unit), false}};
      }
      default:
        DispatchMessageW(&message);
        if (!state_->pending.empty()) return TakePending();
        return {DisplayEvent::OTHER, {}, {}};
    }
  }

 private:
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
  HDC dc_;  // the class's own DC (CS_OWNDC): kept for the window's life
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

}  // namespace

std::unique_ptr<Display> OpenWin32Display(int width, int height, int x, int y, std::string& error) {
  RouteMessages();
  if (width < 1 || height < 1 || width > LARGEST_SIDE || height > LARGEST_SIDE) {
    error = "a window is 1 to " + std::to_string(LARGEST_SIDE) + " pixels wide and high";
    return nullptr;
  }
  // Pixels are pixels: a scaled desktop must not stretch the picture.
  SetProcessDPIAware();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(instance, error)) return nullptr;
  // The frame goes round the client area, which is the asked size at the asked place.
  RECT frame{x, y, x + width, y + height};
  AdjustWindowRectEx(&frame, WINDOW_STYLE, FALSE, WINDOW_EX_STYLE);
  HWND window = CreateWindowExW(WINDOW_EX_STYLE, WINDOW_CLASS, L"", WINDOW_STYLE, frame.left,
                                frame.top, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, instance, nullptr);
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

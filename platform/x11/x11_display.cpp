// The kit's window on X11, through Xlib alone: a fixed-size window of a 24-bit true-colour visual,
// so that the kit's pixels go to the server as they are; painted from a segment shared with the
// server (MIT-SHM) where it can be, else through the connection. Button releases are read as the
// server reports them, also those of a press on the window released off it. A lost server ends
// the process with one line: exit handlers would talk to the dead server again. At a scale above
// 1 (asked for, or the desktop's Xft.dpi) the window is that many times larger and pointer
// positions are divided back; the server scales the picture in whole blocks (RENDER, nearest
// neighbour), so the program sends and writes no more than at scale 1. Without RENDER the
// blocks are written here, into a segment (or an image) of the window's own size.
#include "x11_display.h"

// Xlib's connection type is named as the kit's display seam, and RENDER's picture as the kit's
// picture: here they are XConnection and XRenderPicture.
#define Display XConnection
#define Picture XRenderPicture
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <X11/keysym.h>
#undef Display
#undef Picture

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <vector>

#include "backend.h"
#include "scale.h"

namespace {

// The server is asked for new messages at most this often, except by a flush: one asking costs
// a read of the socket, and a click or an expose waits at most this much longer.
constexpr std::chrono::milliseconds ASK_INTERVAL{1};
// How long the window may take to appear on the screen before the kit goes on drawing anyway.
constexpr std::chrono::milliseconds MAP_TIMEOUT{2000};

constexpr int DISPLAY_LOST_STATUS = 1;      // the kit's failure status, as when no window opens
constexpr unsigned FIRST_WHEEL_BUTTON = 4;  // X reports wheel steps as buttons 4 to 7
constexpr unsigned LAST_WHEEL_BUTTON = 7;
constexpr unsigned BORDER_WIDTH = 0;  // the window manager draws the frame
constexpr int LARGEST_SIDE = 32767;   // X counts window sizes in 16 bits
constexpr int ERROR_TEXT_SIZE = 256;  // XGetErrorText's buffer

// The pixels of the kit's pictures (picture.h): 0x00RRGGBB in 32 bits.
constexpr int PICTURE_DEPTH = 24;
constexpr int PICTURE_BITS_PER_PIXEL = 32;
constexpr unsigned long RED_MASK = 0xFF0000;
constexpr unsigned long GREEN_MASK = 0x00FF00;
constexpr unsigned long BLUE_MASK = 0x0000FF;
constexpr unsigned long OPAQUE = 0xFF000000;  // the alpha of an icon's ARGB pixels
constexpr int NO_OFFSET = 0;        // XCreateImage: the image starts at its first byte
constexpr int SEGMENT_MODE = 0600;  // the shared segment: the user's (the server may be root)
constexpr int SHM_FAILED = -1;      // shmget's failure
const void* const NOT_ATTACHED = reinterpret_cast<void*>(-1);  // shmat's failure

// The window's events: exposures, button presses (so that the release of a press on the window
// comes here wherever it happens) and releases, key presses, and its mapping.
constexpr long EVENT_MASK =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask;

constexpr int LOOKUP_BUFFER = 8;                // XLookupString's text, not used
constexpr KeySym LAST_LATIN1_KEYSYM = 0xFF;     // keysyms 0x20..0xFF are their Latin-1 characters
constexpr KeySym FIRST_LATIN1_KEYSYM = 0x20;
constexpr KeySym UNICODE_KEYSYM_BASE = 0x1000000;  // keysym 0x1000000 + u is the character u
constexpr KeySym LAST_UNICODE_KEYSYM = 0x110FFFF;

// The kit's code for a keysym: named keys (the keypad's too), else the character it types in
// lower case; 0 for keys the kit has no name for.
int KitKeyCode(KeySym symbol) {
  switch (symbol) {
    case XK_Return:
    case XK_KP_Enter: return KEY_RETURN;
    case XK_Escape: return KEY_ESCAPE;
    case XK_Up:
    case XK_KP_Up: return KEY_UP;
    case XK_Down:
    case XK_KP_Down: return KEY_DOWN;
    case XK_KP_Add: return '+';
    case XK_KP_Subtract: return '-';
    default: break;
  }
  KeySym lower = NoSymbol;
  KeySym upper = NoSymbol;
  XConvertCase(symbol, &lower, &upper);  // Shift and Caps Lock make no other key
  if (lower >= FIRST_LATIN1_KEYSYM && lower <= LAST_LATIN1_KEYSYM) return static_cast<int>(lower);
  if (lower > UNICODE_KEYSYM_BASE && lower <= LAST_UNICODE_KEYSYM) {
    return static_cast<int>(lower - UNICODE_KEYSYM_BASE);
  }
  return 0;
}

int DisplayLost(XConnection* connection) {
  const char* name = connection != nullptr ? DisplayString(connection) : nullptr;
  std::fprintf(stderr, "%sthe window is gone: the connection to the X display \"%s\" was lost\n",
               errorPrefix.c_str(), name != nullptr ? name : "");
  std::fflush(stderr);
  _exit(DISPLAY_LOST_STATUS);
}

// Any other protocol error is the kit's own fault or the window's loss to another client (a
// window destroyed under it): one line, as for a lost server, instead of Xlib's paragraph.
int ProtocolError(XConnection* connection, XErrorEvent* event) {
  char text[ERROR_TEXT_SIZE] = {};
  XGetErrorText(connection, event->error_code, text, sizeof text);
  std::fprintf(stderr, "%sthe window is gone: the X display refused request %d (%s)\n",
               errorPrefix.c_str(), event->request_code, text);
  std::fflush(stderr);
  _exit(DISPLAY_LOST_STATUS);
}

// Protocol errors of the segment's attachment (a remote server refuses it); others as always.
int attachRequest = 0;  // the MIT-SHM extension's request code
bool attachFailed = false;
int NoteAttachError(XConnection* connection, XErrorEvent* event) {
  if (event->request_code != attachRequest) return ProtocolError(connection, event);
  attachFailed = true;
  return 0;
}

// Any protocol error while the server's scaling is set up: a server may list RENDER and still
// refuse a part of it, and the window then writes its blocks itself.
bool scalerFailed = false;
int NoteScalerError(XConnection* /*connection*/, XErrorEvent* /*event*/) {
  scalerFailed = true;
  return 0;
}

// The name the window manager groups the window under (WM_CLASS): the executable's own name, as
// a desktop entry's StartupWMClass expects.
std::string ProgramName() {
  std::vector<char> path(PATH_MAX + 1, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), PATH_MAX);
  std::string name = length > 0 ? std::string(path.data(), static_cast<std::size_t>(length))
                                : std::string(program_invocation_short_name);
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A visual that takes the kit's pixels unconverted, with the pixmap format to match.
bool FindPictureVisual(XConnection* connection, XVisualInfo& found) {
  const int screen = DefaultScreen(connection);
  if (XMatchVisualInfo(connection, screen, PICTURE_DEPTH, TrueColor, &found) == 0) return false;
  if (found.red_mask != RED_MASK || found.green_mask != GREEN_MASK ||
      found.blue_mask != BLUE_MASK) {
    return false;
  }
  int formats = 0;
  XPixmapFormatValues* list = XListPixmapFormats(connection, &formats);
  bool fourBytes = false;
  for (int i = 0; i < formats; ++i) {
    fourBytes |= list[i].depth == PICTURE_DEPTH && list[i].bits_per_pixel == PICTURE_BITS_PER_PIXEL;
  }
  if (list != nullptr) XFree(list);
  return fourBytes;
}

// The RENDER version whose pictures take a transform and a filter.
constexpr int TRANSFORM_MAJOR_VERSION = 0;
constexpr int TRANSFORM_MINOR_VERSION = 6;

// The server's scaling of the picture: a picture-sized pixmap that the window's pictures are put
// into, read onto the window through a transform of 1 / scale with the nearest filter, so each
// pixel becomes a block. The server samples each device pixel at its centre; the factor in
// RENDER's fixed point keeps those samples in their blocks only up to some size of window at
// scales 3, 5, 6 and 7 (FixedInverseKeepsBlocks), beyond which the blocks are made here.
class ServerScaler {
 public:
  // Null when the server has no RENDER that can do it (then the blocks are made here).
  static std::unique_ptr<ServerScaler> Open(XConnection* connection, ::Window window,
                                            Visual* visual, int width, int height, int scale) {
    if (!FixedInverseKeepsBlocks(scale, std::max(width, height) * scale)) return nullptr;
    int firstEvent = 0;
    int firstError = 0;
    int major = 0;
    int minor = 0;
    if (XRenderQueryExtension(connection, &firstEvent, &firstError) != True ||
        XRenderQueryVersion(connection, &major, &minor) == 0 ||
        (major == TRANSFORM_MAJOR_VERSION && minor < TRANSFORM_MINOR_VERSION)) {
      return nullptr;
    }
    XRenderPictFormat* format = XRenderFindVisualFormat(connection, visual);
    if (format == nullptr) return nullptr;
    scalerFailed = false;
    const XErrorHandler previous = XSetErrorHandler(NoteScalerError);
    std::unique_ptr<ServerScaler> scaler(new ServerScaler(connection, scale));
    scaler->pixmap_ = XCreatePixmap(connection, window, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), PICTURE_DEPTH);
    scaler->from_ = XRenderCreatePicture(connection, scaler->pixmap_, format, 0, nullptr);
    scaler->to_ = XRenderCreatePicture(connection, window, format, 0, nullptr);
    const XFixed inverse = FixedInverse(scale);
    XTransform transform{{{inverse, 0, 0}, {0, inverse, 0}, {0, 0, FIXED_POINT_ONE}}};
    XRenderSetPictureTransform(connection, scaler->from_, &transform);
    XRenderSetPictureFilter(connection, scaler->from_, FilterNearest, nullptr, 0);
    XSync(connection, False);
    if (scalerFailed) {
      scaler.reset();  // what the server refused to make it may refuse to free as well
      XSync(connection, False);
    }
    XSetErrorHandler(previous);
    return scaler;
  }

  ~ServerScaler() {
    if (to_ != None) XRenderFreePicture(connection_, to_);
    if (from_ != None) XRenderFreePicture(connection_, from_);
    if (pixmap_ != None) XFreePixmap(connection_, pixmap_);
  }
  ServerScaler(const ServerScaler&) = delete;
  ServerScaler& operator=(const ServerScaler&) = delete;

  // Where the window's pictures go, in picture pixels.
  Drawable Copy() const { return pixmap_; }

  // `area` of the copy onto the window, in blocks.
  void Show(const Rect& area) {
    const Rect shown = DeviceArea(area, scale_);
    XRenderComposite(connection_, PictOpSrc, from_, None, to_, shown.x, shown.y, 0, 0, shown.x,
                     shown.y, static_cast<unsigned>(shown.w), static_cast<unsigned>(shown.h));
  }

 private:
  ServerScaler(XConnection* connection, int scale) : connection_(connection), scale_(scale) {}

  XConnection* connection_;
  int scale_;
  Pixmap pixmap_ = None;
  XRenderPicture from_ = None;  // the copy, read through the transform
  XRenderPicture to_ = None;    // the window
};

// A picture-sized segment shared with the server, and the image that describes it.
class SharedSegment {
 public:
  // Null when the server cannot share memory with this program (an extension missing, a
  // remote server).
  static std::unique_ptr<SharedSegment> Open(XConnection* connection, Visual* visual, int width,
                                             int height) {
    int firstEvent = 0;
    int firstError = 0;
    if (XShmQueryExtension(connection) != True ||
        XQueryExtension(connection, "MIT-SHM", &attachRequest, &firstEvent, &firstError) != True) {
      return nullptr;
    }
    std::unique_ptr<SharedSegment> segment(new SharedSegment(connection));
    segment->image_ =
        XShmCreateImage(connection, visual, PICTURE_DEPTH, ZPixmap, nullptr, &segment->info_,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (segment->image_ == nullptr ||
        segment->image_->bytes_per_line != width * static_cast<int>(sizeof(Pixel))) {
      return nullptr;
    }
    const std::size_t bytes = static_cast<std::size_t>(segment->image_->bytes_per_line) * height;
    segment->info_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | SEGMENT_MODE);
    if (segment->info_.shmid == SHM_FAILED) return nullptr;
    void* address = shmat(segment->info_.shmid, nullptr, 0);
    // Marked for removal at once: it goes when both sides have let go, even after a crash.
    shmctl(segment->info_.shmid, IPC_RMID, nullptr);
    if (address == NOT_ATTACHED) return nullptr;
    segment->info_.shmaddr = static_cast<char*>(address);
    segment->info_.readOnly = True;
    segment->image_->data = segment->info_.shmaddr;
    attachFailed = false;
    const XErrorHandler previous = XSetErrorHandler(NoteAttachError);
    XShmAttach(connection, &segment->info_);
    XSync(connection, False);
    XSetErrorHandler(previous);
    if (attachFailed) return nullptr;
    segment->attached_ = true;
    std::memset(address, 0, bytes);
    return segment;
  }

  ~SharedSegment() {
    if (attached_) {
      XShmDetach(connection_, &info_);
      XSync(connection_, False);
    }
    if (image_ != nullptr) {
      image_->data = nullptr;  // the segment's, detached below
      XDestroyImage(image_);
    }
    if (info_.shmaddr != nullptr) shmdt(info_.shmaddr);
  }
  SharedSegment(const SharedSegment&) = delete;
  SharedSegment& operator=(const SharedSegment&) = delete;

  Pixel* Pixels() const { return reinterpret_cast<Pixel*>(info_.shmaddr); }
  XImage* Image() const { return image_; }

 private:
  explicit SharedSegment(XConnection* connection) : connection_(connection) {}

  XConnection* connection_;
  XShmSegmentInfo info_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
};

class X11Display : public Display {
 public:
  // width x height picture pixels, each scale x scale pixels of the window.
  X11Display(XConnection* connection, ::Window window, Visual* visual, Colormap colormap,
             Atom deleteWindow, int width, int height, int scale)
      : connection_(connection),
        window_(window),
        visual_(visual),
        colormap_(colormap),
        deleteWindow_(deleteWindow),
        protocols_(XInternAtom(connection, "WM_PROTOCOLS", False)),
        gc_(XCreateGC(connection, window, 0, nullptr)),
        scaler_(scale > MIN_SCALE
                    ? ServerScaler::Open(connection, window, visual, width, height, scale)
                    : nullptr),
        blocksHere_(scale > MIN_SCALE && !scaler_),
        segment_(blocksHere_
                     ? SharedSegment::Open(connection, visual, width * scale, height * scale)
                     : SharedSegment::Open(connection, visual, width, height)),
        target_(scaler_ ? scaler_->Copy() : window),
        width_(width),
        height_(height),
        scale_(scale) {
    XSetGraphicsExposures(connection_, gc_, False);
    // Asked for now in one round trip: later, a round trip waits behind the server's painting.
    char* names[] = {const_cast<char*>("UTF8_STRING"), const_cast<char*>("_NET_WM_NAME"),
                     const_cast<char*>("_NET_WM_ICON")};
    Atom atoms[std::size(names)] = {};
    XInternAtoms(connection_, names, static_cast<int>(std::size(names)), False, atoms);
    utf8String_ = atoms[0];
    netWmName_ = atoms[1];
    netWmIcon_ = atoms[2];
  }

  ~X11Display() override {
    segment_.reset();
    scaler_.reset();
    XFreeGC(connection_, gc_);
    XDestroyWindow(connection_, window_);
    XFreeColormap(connection_, colormap_);
    XCloseDisplay(connection_);
  }
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  void SetTitle(const std::string& title) override {
    // WM_NAME in Latin-1 (or compound text) for older window managers, _NET_WM_NAME in UTF-8.
    char* text = const_cast<char*>(title.c_str());
    XTextProperty property{};
    if (Xutf8TextListToTextProperty(connection_, &text, 1, XStdICCTextStyle, &property) >= 0) {
      XSetWMName(connection_, window_, &property);
      XSetWMIconName(connection_, window_, &property);
      XFree(property.value);
    }
    XChangeProperty(connection_, window_, netWmName_, utf8String_, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XFlush(connection_);
  }

  void SetIcons(std::span<const Picture> icons) override {
    // _NET_WM_ICON: for each size its width, its height and its pixels as opaque ARGB, row by
    // row. Xlib takes 32-bit items of a property as longs, whatever a long's size.
    std::vector<unsigned long> items;
    for (const Picture& icon : icons) {
      items.push_back(static_cast<unsigned long>(icon.Width()));
      items.push_back(static_cast<unsigned long>(icon.Height()));
      for (int y = 0; y < icon.Height(); ++y) {
        const Pixel* row = icon.Row(y);
        for (int x = 0; x < icon.Width(); ++x) items.push_back(OPAQUE | row[x]);
      }
    }
    XChangeProperty(connection_, window_, netWmIcon_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()),
                    static_cast<int>(items.size()));
    XFlush(connection_);
  }

  Pixel* ScreenMemory(int width, int height) override {
    return segment_ && !blocksHere_ && width == width_ && height == height_ ? segment_->Pixels()
                                                                            : nullptr;
  }

  void Show(const Picture& picture, std::span<const Rect> areas) override {
    if (!mapped_) WaitForMap();
    if (blocksHere_) return ShowScaled(picture, areas);
    const bool shared = segment_ && picture.Row(0) == segment_->Pixels() &&
                        picture.Width() == width_ && picture.Height() == height_;
    for (const Rect& area : areas) {
      const Rect clipped = Intersect(area, picture.Bounds());
      if (clipped.Empty()) continue;
      if (shared) {
        // The server reads the segment when it gets to the request: see Settle.
        PutShared(clipped.x, clipped.y, static_cast<unsigned>(clipped.w),
                  static_cast<unsigned>(clipped.h));
        unread_ = Union(unread_, clipped);
      } else {
        Put(picture, clipped.x, clipped.y, static_cast<unsigned>(clipped.w),
            static_cast<unsigned>(clipped.h));
      }
      if (scaler_) scaler_->Show(clipped);
    }
    XFlush(connection_);
  }

  void Settle(const Rect& area) override {
    // Blocks made here are read from the picture before a show returns: only their own copy
    // waits.
    if (blocksHere_ || Intersect(area, unread_).Empty()) return;
    // The server answers in order: once it has answered, it has read every earlier image. The
    // rows of a buffered run, each below the last, never wait for it.
    XSync(connection_, False);
    unread_ = {};
  }

  DisplayEvent Poll(bool now) override {
    bool asked = false;
    for (;;) {
      if (QLength(connection_) == 0) {
        const auto time = std::chrono::steady_clock::now();
        if (asked || (!now && time - lastAsked_ < ASK_INTERVAL)) return {};
        lastAsked_ = time;
        asked = true;
        // One read of the socket; also counts what Xlib took in while it waited for a reply.
        if (XEventsQueued(connection_, QueuedAfterReading) == 0) return {};
      }
      XEvent event;
      XNextEvent(connection_, &event);
      if (const DisplayEvent message = Translate(event); message.kind != DisplayEvent::NOTHING) {
        return message;
      }
    }
  }

 private:
  // Waits, a bounded time, until the server shows the window: drawing done before would be lost
  // until the first exposure.
  void WaitForMap() {
    mapped_ = true;  // waited for once, found or not
    const auto deadline = std::chrono::steady_clock::now() + MAP_TIMEOUT;
    XEvent event;
    while (XCheckTypedWindowEvent(connection_, window_, MapNotify, &event) == False) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      pollfd socket{ConnectionNumber(connection_), POLLIN, 0};
      poll(&socket, 1, static_cast<int>(left.count()));
      XEventsQueued(connection_, QueuedAfterReading);
    }
  }

  // The picture in blocks of scale_ x scale_ made here, for a server without RENDER: written
  // into the window's segment (once the server has read what an earlier show left there) or
  // into a copy of the window's size sent through the connection. A figure's rows, each below
  // the last, never wait.
  void ShowScaled(const Picture& picture, std::span<const Rect> areas) {
    const int deviceWidth = width_ * scale_;
    const int deviceHeight = height_ * scale_;
    if (!segment_ && scaled_.empty()) {
      scaled_.resize(static_cast<std::size_t>(deviceWidth) * deviceHeight);
    }
    Pixel* device = segment_ ? segment_->Pixels() : scaled_.data();
    for (const Rect& area : areas) {
      const Rect clipped = Intersect(Intersect(area, picture.Bounds()), {0, 0, width_, height_});
      if (clipped.Empty()) continue;
      const Rect shown = DeviceArea(clipped, scale_);
      if (segment_ && !Intersect(shown, unread_).Empty()) {
        XSync(connection_, False);
        unread_ = {};
      }
      ScaleArea(picture, clipped, scale_, device, deviceWidth);
      if (segment_) {
        PutShared(shown.x, shown.y, static_cast<unsigned>(shown.w), static_cast<unsigned>(shown.h));
        unread_ = Union(unread_, shown);
      } else {
        Put(device, deviceWidth, deviceHeight, shown.x, shown.y, static_cast<unsigned>(shown.w),
            static_cast<unsigned>(shown.h));
      }
    }
    XFlush(connection_);
  }

  void PutShared(int x, int y, unsigned w, unsigned h) {
    XShmPutImage(connection_, target_, gc_, segment_->Image(), x, y, x, y, w, h, False);
  }

  void Put(const Picture& picture, int x, int y, unsigned w, unsigned h) {
    Put(picture.Row(0), picture.Width(), picture.Height(), x, y, w, h);
  }

  // The pixels through the connection: the image only describes the memory of a picture of
  // `width` x `height`, and Xlib sends the area's rows from there.
  void Put(const Pixel* pixels, int width, int height, int x, int y, unsigned w, unsigned h) {
    XImage* image = XCreateImage(
        connection_, visual_, PICTURE_DEPTH, ZPixmap, NO_OFFSET,
        reinterpret_cast<char*>(const_cast<Pixel*>(pixels)), static_cast<unsigned>(width),
        static_cast<unsigned>(height), PICTURE_BITS_PER_PIXEL,
        width * static_cast<int>(sizeof(Pixel)));
    if (image == nullptr) return;
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    XPutImage(connection_, target_, gc_, image, x, y, x, y, w, h);
    image->data = nullptr;  // the picture's, not Xlib's to free
    XDestroyImage(image);
  }

  // An X event as a message for the kit; NOTHING for the events it has no use for.
  DisplayEvent Translate(const XEvent& event) const {
    switch (event.type) {
      case ButtonRelease: {
        if (event.xbutton.window != window_) return {};
        const unsigned button = event.xbutton.button;
        if (button >= FIRST_WHEEL_BUTTON && button <= LAST_WHEEL_BUTTON) return {};
        const clicktype type = button == Button1   ? LEFT_CLICK
                               : button == Button3 ? RIGHT_CLICK
                                                   : NO_CLICK;
        if (type == NO_CLICK) return {DisplayEvent::OTHER, {}, {}};
        return {DisplayEvent::RELEASE,
                {type, PicturePoint(event.xbutton.x, scale_), PicturePoint(event.xbutton.y, scale_)},
                {}};
      }
      case KeyPress: {
        if (event.xkey.window != window_) return {};
        XKeyEvent key = event.xkey;  // XLookupString takes it writable
        char text[LOOKUP_BUFFER] = {};
        KeySym symbol = NoSymbol;
        XLookupString(&key, text, sizeof text, &symbol, nullptr);
        const int code = KitKeyCode(symbol);
        if (code == 0) return {DisplayEvent::OTHER, {}, {}};
        return {DisplayEvent::KEY, {}, {code, (event.xkey.state & ControlMask) != 0}};
      }
      case Expose:
        // The last of a batch: the kit repaints the whole window once.
        return event.xexpose.count == 0 ? DisplayEvent{DisplayEvent::EXPOSED, {}, {}} : DisplayEvent{};
      case ClientMessage:
        if (event.xclient.message_type == protocols_ && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
          return {DisplayEvent::CLOSE, {}, {}};
        }
        return {DisplayEvent::OTHER, {}, {}};
      default: return {};
    }
  }

  XConnection* connection_;
  ::Window window_;
  Visual* visual_;
  Colormap colormap_;
  Atom deleteWindow_;
  Atom protocols_;  // WM_PROTOCOLS: the kind of message a close request is
  Atom utf8String_ = 0;
  Atom netWmName_ = 0;
  Atom netWmIcon_ = 0;
  GC gc_;
  std::unique_ptr<ServerScaler> scaler_;  // at a scale above 1, where the server can scale
  bool blocksHere_;                       // at a scale above 1 without it
  // Picture-sized, or the window's size where the blocks are made here.
  std::unique_ptr<SharedSegment> segment_;
  Drawable target_;  // what the pictures are put into: the window, or the server's copy
  int width_;  // in picture pixels
  int height_;
  int scale_;                   // device pixels a side of each picture pixel
  std::vector<Pixel> scaled_;  // the scaled window without a segment, sent through the connection
  // What the server may still read of the shared segment: the bounds of the areas shown since
  // the last round trip.
  Rect unread_;
  std::chrono::steady_clock::time_point lastAsked_;
  bool mapped_ = false;  // the map was waited for
};

// The window manager's view of the window: a fixed size at a chosen place, a class, a close
// request instead of a kill, and whose process it is.
void DescribeToWindowManager(XConnection* connection, ::Window window, const Rect& place,
                             Atom deleteWindow) {
  const int width = place.w;
  const int height = place.h;
  XSizeHints* size = XAllocSizeHints();
  size->flags = USPosition | PMinSize | PMaxSize;
  size->x = place.x;  // obsolete, but older window managers read the place here
  size->y = place.y;
  size->min_width = size->max_width = width;
  size->min_height = size->max_height = height;
  XSetWMNormalHints(connection, window, size);
  XFree(size);

  std::string name = ProgramName();
  XClassHint* hint = XAllocClassHint();
  hint->res_name = name.data();
  hint->res_class = name.data();
  XSetClassHint(connection, window, hint);
  XFree(hint);

  XWMHints* wm = XAllocWMHints();
  wm->flags = InputHint | StateHint;
  wm->input = True;
  wm->initial_state = NormalState;
  XSetWMHints(connection, window, wm);
  XFree(wm);

  Atom protocols[] = {deleteWindow};
  XSetWMProtocols(connection, window, protocols, 1);
  const long pid = getpid();
  XChangeProperty(connection, window, XInternAtom(connection, "_NET_WM_PID", False), XA_CARDINAL,
                  32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    XChangeProperty(connection, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host),
                    static_cast<int>(std::strlen(host)));
  }
}

// The scale the desktop asks for: its Xft.dpi, as the root window's resources hold it (read by
// Xlib when it connected); 1 without one.
int DesktopScale(XConnection* connection) {
  const char* resources = XResourceManagerString(connection);
  const std::optional<double> dpi = resources != nullptr ? XftDpi(resources) : std::nullopt;
  return dpi ? ScaleOfDpi(*dpi) : MIN_SCALE;
}

bool FitsX(int width, int height) {
  return width >= 1 && height >= 1 && width <= LARGEST_SIDE && height <= LARGEST_SIDE;
}

std::string TooLarge() {
  return "an X window is 1 to " + std::to_string(LARGEST_SIDE) + " pixels wide and high";
}

}  // namespace

std::unique_ptr<Display> OpenX11Display(int width, int height, int x, int y, int scale,
                                        std::string& error) {
  if (!FitsX(width, height)) {
    error = TooLarge();
    return nullptr;
  }
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    error = "no X display is set (DISPLAY is empty)";
    return nullptr;
  }
  XConnection* connection = XOpenDisplay(nullptr);
  if (connection == nullptr) {
    error = "the X display \"" + std::string(name) + "\" cannot be opened";
    return nullptr;
  }
  if (scale == DESKTOP_SCALE) scale = DesktopScale(connection);
  // The kit's scales keep the window within X's 16 bits only for windows small enough.
  if (!FitsX(width * scale, height * scale)) {
    error = TooLarge() + " (" + std::to_string(width) + " x " + std::to_string(height) +
            " at scale " + std::to_string(scale) + ")";
    XCloseDisplay(connection);
    return nullptr;
  }
  XSetIOErrorHandler(DisplayLost);
  XSetErrorHandler(ProtocolError);
  // Xlib writes with writev: a server that died between two reads would otherwise end the
  // program by SIGPIPE, silently; ignored, the write fails and DisplayLost tells it.
  std::signal(SIGPIPE, SIG_IGN);
  XVisualInfo visual;
  if (!FindPictureVisual(connection, visual)) {
    error = "the X display \"" + std::string(name) + "\" has no 24-bit true-colour visual";
    XCloseDisplay(connection);
    return nullptr;
  }
  const ::Window root = RootWindow(connection, visual.screen);
  const Colormap colormap = XCreateColormap(connection, root, visual.visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;  // no clearing before the kit's own repaint
  attributes.border_pixel = 0;
  attributes.colormap = colormap;
  attributes.event_mask = EVENT_MASK;
  const ::Window window = XCreateWindow(
      connection, root, x * scale, y * scale, static_cast<unsigned>(width * scale),
      static_cast<unsigned>(height * scale),
      BORDER_WIDTH, PICTURE_DEPTH, InputOutput, visual.visual,
      CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
  const Atom deleteWindow = XInternAtom(connection, "WM_DELETE_WINDOW", False);
  DescribeToWindowManager(connection, window, DeviceArea({x, y, width, height}, scale),
                          deleteWindow);
  auto display = std::make_unique<X11Display>(connection, window, visual.visual, colormap,
                                              deleteWindow, width, height, scale);
  // The first Show waits for the map: until then the caller may do work of its own.
  XMapWindow(connection, window);
  XFlush(connection);
  return display;
}

extern const WindowSystem kaprenia_window_system_x11{"x11", "DISPLAY", OpenX11Display, nullptr};

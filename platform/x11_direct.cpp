// The kit's own Xlib calls. The X I/O error handler says in one line that the display is gone
// and leaves with _exit: exit handlers and destructors, SDL's among them, would talk to the dead
// server again. Releases are read from the X events themselves, not from SDL's button events,
// which drop a release unless SDL saw the press and move its point into the window. The painter
// sends the kit's pixels as they are, from a segment shared with the server where it can.
#include "x11_direct.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstring>

namespace {

constexpr int DISPLAY_LOST_STATUS = 1;      // the kit's failure status, as when no window opens
constexpr unsigned FIRST_WHEEL_BUTTON = 4;  // X reports wheel steps as buttons 4 to 7
constexpr unsigned LAST_WHEEL_BUTTON = 7;

// The pixels of the kit's pictures (picture.h): 0x00RRGGBB in 32 bits.
constexpr int PICTURE_DEPTH = 24;
constexpr int PICTURE_BITS_PER_PIXEL = 32;
constexpr unsigned long RED_MASK = 0xFF0000;
constexpr unsigned long GREEN_MASK = 0x00FF00;
constexpr unsigned long BLUE_MASK = 0x0000FF;
constexpr int NO_OFFSET = 0;        // XCreateImage: the image starts at its first byte
constexpr int SEGMENT_MODE = 0600;  // the shared segment: the user's (the server may be root)
constexpr int SHM_FAILED = -1;      // shmget's failure
const void* const NOT_ATTACHED = reinterpret_cast<void*>(-1);  // shmat's failure

int DisplayLost(::Display* display) {
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  std::fprintf(stderr, "the window is gone: the connection to the X display \"%s\" was lost\n",
               name != nullptr ? name : "");
  std::fflush(stderr);
  _exit(DISPLAY_LOST_STATUS);
}

bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}

// Protocol errors while the segment is attached: a remote server refuses it.
bool attachFailed = false;
int NoteAttachError(::Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

}  // namespace

void EndProcessWhenXServerIsLost() { XSetIOErrorHandler(DisplayLost); }

unsigned long XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  return X11Info(window, info) ? info.info.x11.window : 0;
}

_XDisplay* XConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  return X11Info(window, info) ? info.info.x11.display : nullptr;
}

bool XEventsWaiting(_XDisplay* connection) {
  // Also the events that Xlib took in while it waited for a reply, which the socket no longer
  // shows.
  return XEventsQueued(connection, QueuedAfterReading) > 0;
}

XRelease ReadRelease(const SDL_SysWMmsg& message, unsigned long xWindow, int& x, int& y) {
  if (message.subsystem != SDL_SYSWM_X11) return XRelease::NONE;
  const XEvent& event = message.msg.x11.event;
  if (event.type != ButtonRelease || event.xbutton.window != xWindow) return XRelease::NONE;
  x = event.xbutton.x;
  y = event.xbutton.y;
  const unsigned button = event.xbutton.button;
  if (button == Button1) return XRelease::LEFT;
  if (button == Button3) return XRelease::RIGHT;
  if (button >= FIRST_WHEEL_BUTTON && button <= LAST_WHEEL_BUTTON) return XRelease::WHEEL;
  return XRelease::OTHER;
}

struct XPainter::Shared {
  XShmSegmentInfo info{};
  XImage* image = nullptr;
  bool attached = false;
  _XDisplay* connection = nullptr;

  ~Shared() {
    if (attached) {
      XShmDetach(connection, &info);
      XSync(connection, False);
    }
    if (image != nullptr) {
      image->data = nullptr;  // the segment's, detached below
      XDestroyImage(image);
    }
    if (info.shmaddr != nullptr) shmdt(info.shmaddr);
  }
};

std::unique_ptr<XPainter> XPainter::Open(_XDisplay* connection, unsigned long xWindow, int width,
                                         int height) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(connection, xWindow, &attributes) == 0) return nullptr;
  const Visual* visual = attributes.visual;
  // SDL may pick a DirectColor visual, and then gives it a linear colour map: the pixels that
  // its own window surface would send mean the same.
  const bool direct = visual->c_class == TrueColor || visual->c_class == DirectColor;
  if (attributes.depth != PICTURE_DEPTH || !direct || visual->red_mask != RED_MASK ||
      visual->green_mask != GREEN_MASK || visual->blue_mask != BLUE_MASK) {
    return nullptr;
  }
  int formats = 0;
  XPixmapFormatValues* list = XListPixmapFormats(connection, &formats);
  bool fourBytes = false;
  for (int i = 0; i < formats; ++i) {
    fourBytes |= list[i].depth == PICTURE_DEPTH && list[i].bits_per_pixel == PICTURE_BITS_PER_PIXEL;
  }
  if (list != nullptr) XFree(list);
  if (!fourBytes) return nullptr;
  GC gc = XCreateGC(connection, xWindow, 0, nullptr);
  std::unique_ptr<XPainter> painter(new XPainter(connection, xWindow, gc, attributes.visual));
  painter->Share(width, height);
  return painter;
}

XPainter::XPainter(_XDisplay* connection, unsigned long xWindow, _XGC* gc, void* visual)
    : connection_(connection), window_(xWindow), gc_(gc), visual_(visual) {}

XPainter::~XPainter() {
  segment_.reset();
  XFreeGC(connection_, gc_);
}

void XPainter::Share(int width, int height) {
  if (XShmQueryExtension(connection_) != True) return;
  auto segment = std::make_unique<Shared>();
  segment->connection = connection_;
  segment->image =
      XShmCreateImage(connection_, static_cast<Visual*>(visual_), PICTURE_DEPTH, ZPixmap, nullptr,
                      &segment->info, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (segment->image == nullptr ||
      segment->image->bytes_per_line != width * static_cast<int>(sizeof(Pixel))) {
    return;
  }
  const std::size_t bytes = static_cast<std::size_t>(segment->image->bytes_per_line) * height;
  segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | SEGMENT_MODE);
  if (segment->info.shmid == SHM_FAILED) return;
  void* address = shmat(segment->info.shmid, nullptr, 0);
  // Marked for removal at once: it goes when both sides have let go, even after a crash.
  shmctl(segment->info.shmid, IPC_RMID, nullptr);
  if (address == NOT_ATTACHED) return;
  segment->info.shmaddr = static_cast<char*>(address);
  segment->info.readOnly = True;
  segment->image->data = segment->info.shmaddr;
  attachFailed = false;
  const XErrorHandler previous = XSetErrorHandler(NoteAttachError);
  XShmAttach(connection_, &segment->info);
  XSync(connection_, False);
  XSetErrorHandler(previous);
  if (attachFailed) return;
  segment->attached = true;
  std::memset(address, 0, bytes);
  shared_ = reinterpret_cast<Pixel*>(address);
  segment_ = std::move(segment);
}

void XPainter::Paint(const Picture& picture, const Rect& area) {
  const Rect clipped = Intersect(area, picture.Bounds());
  if (clipped.Empty()) return;
  if (segment_ && picture.Row(0) == shared_ && picture.Width() == segment_->image->width &&
      picture.Height() == segment_->image->height) {
    XShmPutImage(connection_, window_, gc_, segment_->image, clipped.x, clipped.y, clipped.x,
                 clipped.y, static_cast<unsigned>(clipped.w), static_cast<unsigned>(clipped.h),
                 False);
    unread_ = Union(unread_, clipped);
  } else {
    // The image only describes the picture's memory; Xlib sends the area's rows from there.
    XImage* image = XCreateImage(
        connection_, static_cast<Visual*>(visual_), PICTURE_DEPTH, ZPixmap, NO_OFFSET,
        reinterpret_cast<char*>(const_cast<Pixel*>(picture.Row(0))),
        static_cast<unsigned>(picture.Width()), static_cast<unsigned>(picture.Height()),
        PICTURE_BITS_PER_PIXEL, picture.Width() * static_cast<int>(sizeof(Pixel)));
    if (image == nullptr) return;
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    XPutImage(connection_, window_, gc_, image, clipped.x, clipped.y, clipped.x, clipped.y,
              static_cast<unsigned>(clipped.w), static_cast<unsigned>(clipped.h));
    image->data = nullptr;  // the picture's, not Xlib's to free
    XDestroyImage(image);
  }
  XFlush(connection_);
}

void XPainter::Settle(const Rect& area) {
  if (Intersect(area, unread_).Empty()) return;
  // The server answers in order: once it has answered, it has read every earlier image.
  XSync(connection_, False);
  unread_ = {};
}

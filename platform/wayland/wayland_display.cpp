// The kit's window on Wayland: a fixed-size xdg-shell toplevel whose picture is copied into one of
// a few wl_shm buffers and committed with only the changed areas damaged, so that every row is
// shown as it is drawn and no row waits for the compositor's frame. A buffer the compositor still
// reads is never written: the next free one is brought up to date (what changed since it was
// last shown, and the new areas); while the compositor holds them all, the rows shown meanwhile
// go in the commit its next release makes. The frame is the compositor's where it offers
// xdg-decoration, else libdecor's. Pointer releases, key presses (through the compositor's keymap)
// and close requests are kept in a queue of our own, read once a call by Poll; pings are answered
// as they come, also during the pause. A lost compositor ends the process with one line.
#include "wayland_display.h"

#include <errno.h>
#include <libdecor.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "backend.h"
#include "scale.h"
#include "wayland_keys.h"
#include "wayland_scale.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr const char* APP_ID = "io.kaprenia.Kaprenia";  // the desktop entry's name: its icon
constexpr const char* SERVER_VARIABLE = "WAYLAND_DISPLAY";
constexpr const char* RUNTIME_VARIABLE = "XDG_RUNTIME_DIR";  // where a relative name's socket is
constexpr int DISPLAY_LOST_STATUS = 1;  // the kit's failure status, as when no window opens
// The compositor is asked for new messages at most this often, except by a call that wants them
// now: one asking costs a read of the socket.
constexpr std::chrono::milliseconds ASK_INTERVAL{1};
// How long the window may take to be configured and shown before the kit goes on anyway.
constexpr std::chrono::milliseconds MAP_TIMEOUT{2000};
constexpr int WAIT_FOREVER = -1;      // poll's timeout
constexpr unsigned EVDEV_OFFSET = 8;  // xkb's key codes are wl_keyboard's plus 8

// Buffers the compositor may hold at once: one shown, one on its way, one for us to fill. They
// are the window's size times its buffer scale (wayland_scale.h), each picture pixel a whole
// block, and the surface is told that scale: it stays the window's size on the screen.
constexpr std::size_t BUFFER_COUNT = 3;
// The kit's pixels (picture.h), 0x00RRGGBB in 32 bits: wl_shm's XRGB8888 as they are.
constexpr std::uint32_t PIXEL_FORMAT = WL_SHM_FORMAT_XRGB8888;

// The versions we speak: damage in buffer pixels needs wl_compositor 4, the surface's preferred
// scale 6 (where this libwayland knows it); wl_output 2 tells its scale; wl_seat 5 is enough
// for pointer frames; xdg_wm_base 1 and the decoration manager 1 have all we use.
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
constexpr std::uint32_t COMPOSITOR_VERSION = WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION;
#else
constexpr std::uint32_t COMPOSITOR_VERSION = 4;
#endif
constexpr std::uint32_t OUTPUT_VERSION = 2;
constexpr std::uint32_t SHM_VERSION = 1;
constexpr std::uint32_t SEAT_VERSION = 5;
constexpr std::uint32_t WM_BASE_VERSION = 1;
constexpr std::uint32_t DECORATION_VERSION = 1;

class WaylandDisplay;
WaylandDisplay* open = nullptr;  // the one window, for the pause

std::string ServerName() {
  const char* name = std::getenv(SERVER_VARIABLE);
  return name != nullptr ? name : "";
}

// One line, then the end: exit handlers would talk to the dead compositor again.
[[noreturn]] void Lost(wl_display* display) {
  const int error = wl_display_get_error(display);
  if (error == EPROTO) {
    const wl_interface* interface = nullptr;
    const std::uint32_t code = wl_display_get_protocol_error(display, &interface, nullptr);
    std::fprintf(stderr,
                 "%sthe window is gone: the Wayland compositor \"%s\" refused a request (%s "
                 "error %u)\n",
                 errorPrefix.c_str(), ServerName().c_str(),
                 interface != nullptr ? interface->name : "unknown", code);
  } else {
    std::fprintf(stderr,
                 "%sthe window is gone: the connection to the Wayland compositor \"%s\" was "
                 "lost\n",
                 errorPrefix.c_str(), ServerName().c_str());
  }
  std::fflush(stderr);
  _exit(DISPLAY_LOST_STATUS);
}

// One output the compositor has, and its scale.
struct Output {
  wl_output* output = nullptr;
  std::uint32_t name = 0;  // the registry's
  int scale = MIN_SCALE;
  bool entered = false;  // our surface is on it
};

// One shared-memory buffer of the window's size, and what changed since it was last shown.
struct Buffer {
  wl_buffer* buffer = nullptr;
  Pixel* pixels = nullptr;
  bool busy = false;  // the compositor may read it: attached and not released
  Rect stale;         // what its pixels lack of the screen picture
};

class WaylandDisplay : public Display {
 public:
  WaylandDisplay(wl_display* display, int width, int height, int scale)
      : display_(display), width_(width), height_(height), asked_(scale) {
    open = this;
  }

  ~WaylandDisplay() override {
    open = nullptr;
    if (frame_ != nullptr) libdecor_frame_unref(frame_);
    if (decor_ != nullptr) libdecor_unref(decor_);
    if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
    if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
    DropBuffers();
    if (surface_ != nullptr) wl_surface_destroy(surface_);
    for (Output& o : outputs_) wl_output_destroy(o.output);
    if (xkbState_ != nullptr) xkb_state_unref(xkbState_);
    if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
    if (xkb_ != nullptr) xkb_context_unref(xkb_);
    if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
    if (pointer_ != nullptr) wl_pointer_destroy(pointer_);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (decorations_ != nullptr) zxdg_decoration_manager_v1_destroy(decorations_);
    if (wmBase_ != nullptr) xdg_wm_base_destroy(wmBase_);
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }
  WaylandDisplay(const WaylandDisplay&) = delete;
  WaylandDisplay& operator=(const WaylandDisplay&) = delete;

  // The globals, the surface, its role and its buffers; false with the reason when the
  // compositor lacks what the window needs.
  bool Open(std::string& error) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &REGISTRY_LISTENER, this);
    if (wl_display_roundtrip(display_) < 0) return Failed("stopped answering", error);
    if (compositor_ == nullptr) return Failed("offers no wl_compositor", error);
    if (shm_ == nullptr) return Failed("offers no wl_shm", error);
    if (wmBase_ == nullptr) return Failed("offers no xdg_wm_base (xdg-shell)", error);
    xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    surface_ = wl_compositor_create_surface(compositor_);
    wl_surface_add_listener(surface_, &SURFACE_LISTENER, this);
    scale_ = BufferScaleOf(asked_, 0, {});
    if (!MakeBuffers()) return Failed("gave no shared-memory buffer", error);
    if (decorations_ != nullptr) {
      MakeToplevel();
    } else if (!MakeLibdecorFrame()) {
      return Failed("offers no decorations and libdecor cannot frame the window", error);
    }
    // The seat's devices and the first configure come in reply.
    if (wl_display_roundtrip(display_) < 0) return Failed("stopped answering", error);
    return true;
  }

  void SetTitle(const std::string& title) override {
    if (frame_ != nullptr) {
      libdecor_frame_set_title(frame_, title.c_str());
    } else {
      xdg_toplevel_set_title(toplevel_, title.c_str());
    }
    Flush();
  }

  void Show(const Picture& picture, std::span<const Rect> areas) override {
    if (picture.Width() != width_ || picture.Height() != height_) return;  // the screen only
    if (!shown_) WaitForConfigure();
    picture_ = &picture;
    for (const Rect& area : areas) pending_ = Union(pending_, Intersect(area, picture.Bounds()));
    if (!shown_) {
      ShowFirst();
      return;
    }
    CommitPending();
  }

  DisplayEvent Poll(bool now) override {
    const auto time = std::chrono::steady_clock::now();
    if (now || time - lastAsked_ >= ASK_INTERVAL) {
      lastAsked_ = time;
      Read(0);
    }
    if (events_.empty()) {
      // A held key's repeat, as an X server would have queued it.
      const std::optional<unsigned> repeated = repeat_.Due(time);
      if (repeated && xkbState_ != nullptr) {
        const Key key = KeyOfPress(xkbState_, *repeated);
        if (key.code != 0) return {DisplayEvent::KEY, {}, key};
      }
      return {};
    }
    const DisplayEvent event = events_.front();
    events_.pop_front();
    return event;
  }

  // Reads what the compositor sent within `timeout` milliseconds (WAIT_FOREVER: until something
  // comes) and hands it to the listeners.
  void Read(int timeout) {
    while (wl_display_prepare_read(display_) != 0) {
      if (wl_display_dispatch_pending(display_) < 0) Lost(display_);
    }
    if (!FlushOrCancel()) Lost(display_);
    pollfd socket{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&socket, 1, timeout) > 0) {
      if (wl_display_read_events(display_) < 0) Lost(display_);
    } else {
      wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) Lost(display_);
  }

 private:
  bool Failed(const std::string& why, std::string& error) const {
    error = "the Wayland compositor \"" + ServerName() + "\" " + why;
    return false;
  }

  // Sends what is queued; false when the connection is gone. A full socket is waited on.
  bool FlushOrCancel() {
    while (wl_display_flush(display_) < 0) {
      if (errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return false;
      }
      pollfd socket{wl_display_get_fd(display_), POLLOUT, 0};
      poll(&socket, 1, WAIT_FOREVER);
    }
    return true;
  }

  void Flush() {
    while (wl_display_flush(display_) < 0) {
      if (errno != EAGAIN) Lost(display_);
      pollfd socket{wl_display_get_fd(display_), POLLOUT, 0};
      poll(&socket, 1, WAIT_FOREVER);
    }
  }

  // Reads until `done` holds, or MAP_TIMEOUT has passed.
  template <typename Done>
  void WaitUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + MAP_TIMEOUT;
    while (!done()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      Read(static_cast<int>(left.count()));
    }
  }

  void WaitForConfigure() {
    WaitUntil([this] { return configured_; });
  }

  // The whole picture in the first buffer, committed, and waited for until the compositor has
  // shown it (a bounded time).
  void ShowFirst() {
    Buffer& buffer = buffers_[0];
    CopyRows(*picture_, {0, 0, width_, height_}, buffer.pixels);
    buffer.stale = {};
    wl_surface_set_buffer_scale(surface_, scale_);
    wl_surface_attach(surface_, buffer.buffer, 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, width_ * scale_, height_ * scale_);
    buffer.busy = true;
    wl_callback* frame = wl_surface_frame(surface_);
    wl_callback_add_listener(frame, &FIRST_FRAME_LISTENER, this);
    wl_surface_commit(surface_);
    pending_ = {};
    shown_ = true;
    Flush();
    WaitUntil([this] { return firstFrame_; });
  }

  // What changed since the last commit, put in a buffer the compositor has let go of (brought up
  // to date first) and committed with only that damaged. With none free it waits for the next
  // release, which commits it: a compositor that holds every buffer would show a row no sooner,
  // and the rows drawn meanwhile go in that one commit.
  void CommitPending() {
    if (pending_.Empty() || picture_ == nullptr) return;
    Buffer* free = nullptr;
    for (Buffer& b : buffers_) {
      if (!b.busy) {
        free = &b;
        break;
      }
    }
    if (free == nullptr) return;
    CopyRows(*picture_, Union(free->stale, pending_), free->pixels);
    free->stale = {};
    for (Buffer& other : buffers_) {
      if (&other != free) other.stale = Union(other.stale, pending_);
    }
    const Rect damage = DeviceArea(pending_, scale_);
    wl_surface_set_buffer_scale(surface_, scale_);
    wl_surface_attach(surface_, free->buffer, 0, 0);
    wl_surface_damage_buffer(surface_, damage.x, damage.y, damage.w, damage.h);
    free->busy = true;
    wl_surface_commit(surface_);
    pending_ = {};
    Flush();
  }

  // `area` of the picture into a buffer, in whole blocks of the buffer scale.
  void CopyRows(const Picture& picture, const Rect& area, Pixel* to) const {
    ScaleArea(picture, area, scale_, to, width_ * scale_);
  }

  // The buffers at the buffer scale now chosen.
  bool MakeBuffers() {
    const int deviceWidth = width_ * scale_;
    const int deviceHeight = height_ * scale_;
    const std::size_t one = static_cast<std::size_t>(deviceWidth) * deviceHeight * sizeof(Pixel);
    memoryBytes_ = one * BUFFER_COUNT;
    const int fd = memfd_create("kaprenia-window", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(memoryBytes_)) != 0) {
      close(fd);
      return false;
    }
    void* memory = mmap(nullptr, memoryBytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
      close(fd);
      return false;
    }
    memory_ = memory;
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(memoryBytes_));
    const int stride = deviceWidth * static_cast<int>(sizeof(Pixel));
    for (std::size_t i = 0; i < BUFFER_COUNT; ++i) {
      Buffer& b = buffers_[i];
      b.buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * one), deviceWidth,
                                           deviceHeight, stride, PIXEL_FORMAT);
      b.pixels = reinterpret_cast<Pixel*>(static_cast<char*>(memory) + i * one);
      b.stale = {0, 0, width_, height_};
      wl_buffer_add_listener(b.buffer, &BUFFER_LISTENER, this);
    }
    wl_shm_pool_destroy(pool);  // the buffers keep the memory
    close(fd);
    return true;
  }

  void DropBuffers() {
    for (Buffer& b : buffers_) {
      if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
      b = {};
    }
    if (memory_ != nullptr) munmap(memory_, memoryBytes_);
    memory_ = nullptr;
  }

  // The buffer scale again, after the compositor told a new scale: at a new one the buffers are
  // made anew and the whole picture committed in them. A wl_shm buffer the compositor still
  // shows may go: it has the pixels (wl_shm's pool keeps them until it lets go).
  void Rescale() {
    std::vector<int> entered;
    for (const Output& o : outputs_) {
      if (o.entered) entered.push_back(o.scale);
    }
    const int scale = BufferScaleOf(asked_, preferred_, entered);
    if (scale == scale_) return;
    DropBuffers();
    scale_ = scale;
    if (!MakeBuffers()) Lost(display_);
    if (!shown_ || picture_ == nullptr) return;
    pending_ = picture_->Bounds();
    CommitPending();
  }

  // The compositor's frame: our own xdg_toplevel, with server-side decorations asked for.
  void MakeToplevel() {
    xdgSurface_ = xdg_wm_base_get_xdg_surface(wmBase_, surface_);
    xdg_surface_add_listener(xdgSurface_, &XDG_SURFACE_LISTENER, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &TOPLEVEL_LISTENER, this);
    xdg_toplevel_set_app_id(toplevel_, APP_ID);
    xdg_toplevel_set_min_size(toplevel_, width_, height_);
    xdg_toplevel_set_max_size(toplevel_, width_, height_);
    decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(decorations_, toplevel_);
    zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    wl_surface_commit(surface_);  // no buffer yet: asks for the first configure
  }

  // libdecor's frame round our surface, its title bar with a close control.
  bool MakeLibdecorFrame() {
    decor_ = libdecor_new(display_, &DECOR_LISTENER);
    if (decor_ == nullptr) return false;
    frame_ = libdecor_decorate(decor_, surface_, &FRAME_LISTENER, this);
    if (frame_ == nullptr) return false;
    libdecor_frame_set_app_id(frame_, APP_ID);
    libdecor_frame_set_min_content_size(frame_, width_, height_);
    libdecor_frame_set_max_content_size(frame_, width_, height_);
    libdecor_frame_unset_capabilities(
        frame_,
        static_cast<libdecor_capabilities>(LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN));
    libdecor_frame_map(frame_);
    return true;
  }

  void Push(DisplayEvent event) { events_.push_back(event); }

  // ---- The compositor's events ----

  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    auto* self = static_cast<WaylandDisplay*>(data);
    const auto bind = [&](const wl_interface* wanted, std::uint32_t ours) {
      return wl_registry_bind(registry, name, wanted, std::min(version, ours));
    };
    const std::string_view what = interface;
    if (what == wl_compositor_interface.name && self->compositor_ == nullptr) {
      self->compositor_ =
          static_cast<wl_compositor*>(bind(&wl_compositor_interface, COMPOSITOR_VERSION));
    } else if (what == wl_shm_interface.name && self->shm_ == nullptr) {
      self->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, SHM_VERSION));
    } else if (what == xdg_wm_base_interface.name && self->wmBase_ == nullptr) {
      self->wmBase_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, WM_BASE_VERSION));
      xdg_wm_base_add_listener(self->wmBase_, &WM_BASE_LISTENER, self);
    } else if (what == wl_seat_interface.name && self->seat_ == nullptr) {
      self->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, SEAT_VERSION));
      wl_seat_add_listener(self->seat_, &SEAT_LISTENER, self);
    } else if (what == wl_output_interface.name) {
      Output o;
      o.output = static_cast<wl_output*>(bind(&wl_output_interface, OUTPUT_VERSION));
      o.name = name;
      wl_output_add_listener(o.output, &OUTPUT_LISTENER, self);
      self->outputs_.push_back(o);
    } else if (what == zxdg_decoration_manager_v1_interface.name && self->decorations_ == nullptr) {
      self->decorations_ = static_cast<zxdg_decoration_manager_v1*>(
          bind(&zxdg_decoration_manager_v1_interface, DECORATION_VERSION));
    }
  }
  // An output unplugged: the window may be on others now, at their scale.
  static void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto* self = static_cast<WaylandDisplay*>(data);
    auto& outputs = self->outputs_;
    const auto gone = std::find_if(outputs.begin(), outputs.end(),
                                   [name](const Output& o) { return o.name == name; });
    if (gone == outputs.end()) return;
    wl_output_destroy(gone->output);
    outputs.erase(gone);
    self->Rescale();
  }
  static constexpr wl_registry_listener REGISTRY_LISTENER{Global, GlobalRemove};

  Output* OutputOf(wl_output* output) {
    for (Output& o : outputs_) {
      if (o.output == output) return &o;
    }
    return nullptr;
  }

  // Each output's scale as it comes; used once the output's description is done.
  static void OutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t,
                             std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {}
  static void OutputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t,
                         std::int32_t) {}
  static void OutputDone(void* data, wl_output*) { static_cast<WaylandDisplay*>(data)->Rescale(); }
  static void OutputScale(void* data, wl_output* output, std::int32_t factor) {
    if (Output* o = static_cast<WaylandDisplay*>(data)->OutputOf(output)) o->scale = factor;
  }
  static void OutputName(void*, wl_output*, const char*) {}
  static void OutputDescription(void*, wl_output*, const char*) {}
  static constexpr wl_output_listener OUTPUT_LISTENER{
      OutputGeometry, OutputMode, OutputDone, OutputScale, OutputName, OutputDescription};

  // The outputs our surface is on, and the scale the compositor would have it drawn at.
  static void SurfaceEnter(void* data, wl_surface*, wl_output* output) {
    auto* self = static_cast<WaylandDisplay*>(data);
    if (Output* o = self->OutputOf(output)) o->entered = true;
    self->Rescale();
  }
  static void SurfaceLeave(void* data, wl_surface*, wl_output* output) {
    auto* self = static_cast<WaylandDisplay*>(data);
    if (Output* o = self->OutputOf(output)) o->entered = false;
    self->Rescale();
  }
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
  static void SurfacePreferredScale(void* data, wl_surface*, std::int32_t factor) {
    auto* self = static_cast<WaylandDisplay*>(data);
    self->preferred_ = factor;
    self->Rescale();
  }
  static void SurfacePreferredTransform(void*, wl_surface*, std::uint32_t) {}
  static constexpr wl_surface_listener SURFACE_LISTENER{
      SurfaceEnter, SurfaceLeave, SurfacePreferredScale, SurfacePreferredTransform};
#else
  static constexpr wl_surface_listener SURFACE_LISTENER{SurfaceEnter, SurfaceLeave};
#endif

  // Answered at once, wherever the thread is reading: the compositor never thinks us hung.
  static void Ping(void*, xdg_wm_base* base, std::uint32_t serial) {
    xdg_wm_base_pong(base, serial);
  }
  static constexpr xdg_wm_base_listener WM_BASE_LISTENER{Ping};

  // Acknowledged at once, and once shown committed at once too: a compositor may wait for that
  // commit before it applies its new layout round the window (sway puts the title bar there).
  static void SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* self = static_cast<WaylandDisplay*>(data);
    xdg_surface_ack_configure(surface, serial);
    self->configured_ = true;
    if (self->shown_) wl_surface_commit(self->surface_);
  }
  static constexpr xdg_surface_listener XDG_SURFACE_LISTENER{SurfaceConfigure};

  // The size a compositor suggests is not taken: the window is its fixed size.
  static void ToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
  static void ToplevelClose(void* data, xdg_toplevel*) {
    static_cast<WaylandDisplay*>(data)->Push({DisplayEvent::CLOSE, {}, {}});
  }
  static void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
  static void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
  static constexpr xdg_toplevel_listener TOPLEVEL_LISTENER{ToplevelConfigure, ToplevelClose,
                                                           ToplevelBounds, ToplevelCapabilities};

  static void FirstFrame(void* data, wl_callback* callback, std::uint32_t) {
    static_cast<WaylandDisplay*>(data)->firstFrame_ = true;
    wl_callback_destroy(callback);
  }
  static constexpr wl_callback_listener FIRST_FRAME_LISTENER{FirstFrame};

  static void Release(void* data, wl_buffer* released) {
    auto* self = static_cast<WaylandDisplay*>(data);
    for (Buffer& b : self->buffers_) {
      if (b.buffer == released) b.busy = false;
    }
    self->CommitPending();
  }
  static constexpr wl_buffer_listener BUFFER_LISTENER{Release};

  static void Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto* self = static_cast<WaylandDisplay*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && self->pointer_ == nullptr) {
      self->pointer_ = wl_seat_get_pointer(seat);
      wl_pointer_add_listener(self->pointer_, &POINTER_LISTENER, self);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && self->keyboard_ == nullptr) {
      self->keyboard_ = wl_seat_get_keyboard(seat);
      wl_keyboard_add_listener(self->keyboard_, &KEYBOARD_LISTENER, self);
    }
  }
  static void SeatName(void*, wl_seat*, const char*) {}
  static constexpr wl_seat_listener SEAT_LISTENER{Capabilities, SeatName};

  // The pointer's place on our surface, in its pixels (a press on the window keeps the pointer
  // ours until its release, wherever that is): surface coordinates are the picture's at any
  // buffer scale.
  void PointerAt(wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    if (surface != nullptr) onSurface_ = surface == surface_;
    pointerX_ = static_cast<int>(std::floor(wl_fixed_to_double(x)));
    pointerY_ = static_cast<int>(std::floor(wl_fixed_to_double(y)));
  }
  static void PointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface,
                           wl_fixed_t x, wl_fixed_t y) {
    static_cast<WaylandDisplay*>(data)->PointerAt(surface, x, y);
  }
  static void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    static_cast<WaylandDisplay*>(data)->onSurface_ = false;
  }
  static void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    static_cast<WaylandDisplay*>(data)->PointerAt(nullptr, x, y);
  }
  static void PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t,
                            std::uint32_t button, std::uint32_t state) {
    auto* self = static_cast<WaylandDisplay*>(data);
    if (state != WL_POINTER_BUTTON_STATE_RELEASED || !self->onSurface_) return;
    const clicktype type = button == BTN_LEFT    ? LEFT_CLICK
                           : button == BTN_RIGHT ? RIGHT_CLICK
                                                 : NO_CLICK;
    if (type == NO_CLICK) {
      self->Push({DisplayEvent::OTHER, {}, {}});
      return;
    }
    self->Push({DisplayEvent::RELEASE, {type, self->pointerX_, self->pointerY_}, {}});
  }
  static void PointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
  static void PointerFrame(void*, wl_pointer*) {}
  static void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
  static void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
  static void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
  static void PointerAxis120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
  static constexpr wl_pointer_listener POINTER_LISTENER{
      PointerEnter, PointerLeave,      PointerMotion,   PointerButton,       PointerAxis,
      PointerFrame, PointerAxisSource, PointerAxisStop, PointerAxisDiscrete, PointerAxis120};

  static void Keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                     std::uint32_t size) {
    auto* self = static_cast<WaylandDisplay*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || self->xkb_ == nullptr) {
      close(fd);
      return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    xkb_keymap* keymap =
        xkb_keymap_new_from_string(self->xkb_, static_cast<const char*>(text),
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (keymap == nullptr) return;
    if (self->xkbState_ != nullptr) xkb_state_unref(self->xkbState_);
    if (self->keymap_ != nullptr) xkb_keymap_unref(self->keymap_);
    self->keymap_ = keymap;
    self->xkbState_ = xkb_state_new(keymap);
  }
  static void KeyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
  static void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
    static_cast<WaylandDisplay*>(data)->repeat_.Stop();
  }
  static void KeyboardKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                          std::uint32_t state) {
    auto* self = static_cast<WaylandDisplay*>(data);
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
      self->repeat_.Release(key);
      return;
    }
    if (self->xkbState_ == nullptr) return;
    self->repeat_.Press(key, xkb_keymap_key_repeats(self->keymap_, key + EVDEV_OFFSET) != 0,
                        std::chrono::steady_clock::now());
    const Key pressed = KeyOfPress(self->xkbState_, key);
    self->Push(pressed.code == 0 ? DisplayEvent{DisplayEvent::OTHER, {}, {}}
                                 : DisplayEvent{DisplayEvent::KEY, {}, pressed});
  }
  static void KeyboardModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                                std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    auto* self = static_cast<WaylandDisplay*>(data);
    if (self->xkbState_ != nullptr) {
      xkb_state_update_mask(self->xkbState_, depressed, latched, locked, 0, 0, group);
    }
  }
  static void KeyboardRepeat(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
    static_cast<WaylandDisplay*>(data)->repeat_.SetRate(rate, delay);
  }
  static constexpr wl_keyboard_listener KEYBOARD_LISTENER{
      Keymap, KeyboardEnter, KeyboardLeave, KeyboardKey, KeyboardModifiers, KeyboardRepeat};

  // libdecor's frame: the compositor's configure, applied at our fixed size; its close control.
  static void DecorError(libdecor*, libdecor_error, const char* message) {
    std::fprintf(stderr, "%sthe window is gone: libdecor failed: %s\n", errorPrefix.c_str(),
                 message);
    std::fflush(stderr);
    _exit(DISPLAY_LOST_STATUS);
  }
  static libdecor_interface DECOR_LISTENER;
  static void FrameConfigure(libdecor_frame* frame, libdecor_configuration* configuration,
                             void* data) {
    auto* self = static_cast<WaylandDisplay*>(data);
    libdecor_state* state = libdecor_state_new(self->width_, self->height_);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    self->configured_ = true;
  }
  static void FrameClose(libdecor_frame*, void* data) {
    static_cast<WaylandDisplay*>(data)->Push({DisplayEvent::CLOSE, {}, {}});
  }
  static void FrameCommit(libdecor_frame*, void* data) {
    wl_surface_commit(static_cast<WaylandDisplay*>(data)->surface_);
  }
  static void FrameDismissPopup(libdecor_frame*, const char*, void*) {}
  static libdecor_frame_interface FRAME_LISTENER;

  wl_display* display_;
  int width_;
  int height_;
  int asked_;              // OpenDisplay's scale: DESKTOP_SCALE follows the compositor
  int scale_ = MIN_SCALE;  // the buffers' now
  int preferred_ = 0;      // the surface's preferred_buffer_scale; 0: none sent
  std::vector<Output> outputs_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  wl_seat* seat_ = nullptr;
  zxdg_decoration_manager_v1* decorations_ = nullptr;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  libdecor* decor_ = nullptr;
  libdecor_frame* frame_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* xkbState_ = nullptr;
  void* memory_ = nullptr;
  std::size_t memoryBytes_ = 0;
  std::array<Buffer, BUFFER_COUNT> buffers_;
  KeyRepeat repeat_;
  const Picture* picture_ = nullptr;  // the screen picture last shown (the kit keeps it)
  Rect pending_;                      // shown by the kit, not yet committed
  std::deque<DisplayEvent> events_;
  bool configured_ = false;
  bool shown_ = false;       // the first Show was made
  bool firstFrame_ = false;  // the compositor has shown the first picture
  bool onSurface_ = false;   // the pointer is on (or pressed on) our surface
  int pointerX_ = -1;
  int pointerY_ = -1;
  std::chrono::steady_clock::time_point lastAsked_;
};

libdecor_interface WaylandDisplay::DECOR_LISTENER{
    WaylandDisplay::DecorError, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
libdecor_frame_interface WaylandDisplay::FRAME_LISTENER{WaylandDisplay::FrameConfigure,
                                                        WaylandDisplay::FrameClose,
                                                        WaylandDisplay::FrameCommit,
                                                        WaylandDisplay::FrameDismissPopup,
                                                        {},
                                                        {},
                                                        {},
                                                        {},
                                                        {},
                                                        {},
                                                        {},
                                                        {},
                                                        {},
                                                        {}};

}  // namespace

std::unique_ptr<Display> OpenWaylandDisplay(int width, int height, int /*x*/, int /*y*/, int scale,
                                            std::string& error) {
  if (width < 1 || height < 1) {
    error = "a Wayland window is at least 1 pixel wide and high";
    return nullptr;
  }
  const std::string name = ServerName();
  if (name.empty()) {
    error = "no Wayland compositor is set (WAYLAND_DISPLAY is empty)";
    return nullptr;
  }
  // A relative name is looked for in the runtime folder; without one libwayland would print a
  // line of its own.
  const char* runtime = std::getenv(RUNTIME_VARIABLE);
  if (name.front() != '/' && (runtime == nullptr || *runtime == '\0')) {
    error = "the Wayland compositor \"" + name + "\" cannot be reached (XDG_RUNTIME_DIR is empty)";
    return nullptr;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    error =
        "the Wayland compositor \"" + name + "\" cannot be reached (" + std::strerror(errno) + ")";
    return nullptr;
  }
  auto window = std::make_unique<WaylandDisplay>(display, width, height, scale);
  if (!window->Open(error)) return nullptr;
  return window;
}

void PauseOnWayland(unsigned long milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    if (open == nullptr) {
      std::this_thread::sleep_for(left);
      return;
    }
    open->Read(static_cast<int>(left.count()));
  }
}

extern const WindowSystem kaprenia_window_system_wayland{"wayland", SERVER_VARIABLE,
                                                         OpenWaylandDisplay, PauseOnWayland};

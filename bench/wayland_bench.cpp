// The figure run of automaton_bench on the Wayland window (OpenWaylandDisplay), against its floor
// there: the same 500 rows written straight into one wl_shm buffer of a bare xdg-shell window,
// each committed with its row damaged as soon as it is written, with none of the kit's calls and
// no wait for the compositor. Both need WAYLAND_DISPLAY (scripts/bench.sh begins a sway of its
// own).
#include <benchmark/benchmark.h>
#include <errno.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "figure_floor.h"
#include "figure_runs.h"
#include "random.h"
#include "scale.h"
#include "wayland_display.h"
#include "window.h"
#include "xdg-shell-client-protocol.h"

namespace {

using namespace figure_floor;

constexpr const char* BENCH_TITLE = "kaprenia bench";

// An unset and an empty variable count alike as no compositor. With the variable unset,
// wl_display_connect(nullptr) would try the default socket wayland-0, so both benchmarks ask here
// first.
bool HasCompositor() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name != nullptr && *name != '\0';
}

void WholeRunWayland(benchmark::State& state) {
  std::string error;
  std::unique_ptr<Display> display =
      HasCompositor() ? OpenWaylandDisplay(WIDTH, HEIGHT, 0, 0, MIN_SCALE, error) : nullptr;
  if (!display) {
    state.SkipWithError(("no Wayland window: " + error).c_str());
    return;
  }
  // The display moves into the window, so the null check has to come before this line. Both are
  // gone when the function returns, and each call opens a window of its own.
  window w(std::move(display), WIDTH, HEIGHT);
  w.ChangeTitle(BENCH_TITLE);
  RunFigures(state, w);
}

// The bare window of the floor: the globals it needs, a toplevel, one buffer.
struct BareWindow {
  wl_display* display = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* base = nullptr;
  wl_surface* surface = nullptr;
  wl_buffer* buffer = nullptr;
  Pixel* pixels = nullptr;
  bool configured = false;

  // Runs during the roundtrip in Open, once for each global announced, and binds the three it
  // knows by interface name; the others are passed over and leave their pointers null. The
  // compositor is bound at version 4 because wl_surface_damage_buffer first exists there.
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t) {
    auto* self = static_cast<BareWindow*>(data);
    const std::string what = interface;
    if (what == wl_compositor_interface.name) {
      self->compositor = static_cast<wl_compositor*>(
          wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (what == wl_shm_interface.name) {
      self->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (what == xdg_wm_base_interface.name) {
      self->base =
          static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    }
  }
  // Does nothing, but its slot must be filled: libwayland calls listeners through these pointers.
  static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
  static void Ping(void*, xdg_wm_base* base, std::uint32_t serial) {
    xdg_wm_base_pong(base, serial);
  }
  // The acknowledgement has to precede the first commit that carries a buffer. The flag ends the
  // waiting loop in Open.
  static void Configure(void* data, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    static_cast<BareWindow*>(data)->configured = true;
  }
  // The proposed size is ignored, since the one buffer has a fixed size and Open sets the minimum
  // and maximum to the same WIDTH by HEIGHT.
  static void ToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
  static void ToplevelClose(void*, xdg_toplevel*) {}
  static void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
  static void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

  bool Open() {
    // Static because libwayland keeps the pointer to a listener and does not copy it, and the
    // objects go on dispatching after Open has returned.
    static const wl_registry_listener registryListener{Global, GlobalRemove};
    static const xdg_wm_base_listener baseListener{Ping};
    static const xdg_surface_listener surfaceListener{Configure};
    static const xdg_toplevel_listener toplevelListener{ToplevelConfigure, ToplevelClose,
                                                        ToplevelBounds, ToplevelCapabilities};
    display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, this);
    // The announcements arrive before the roundtrip's own reply, so the three pointers are settled
    // when it returns.
    wl_display_roundtrip(display);
    if (compositor == nullptr || shm == nullptr || base == nullptr) return false;
    xdg_wm_base_add_listener(base, &baseListener, this);
    surface = wl_compositor_create_surface(compositor);
    xdg_surface* role = xdg_wm_base_get_xdg_surface(base, surface);
    xdg_surface_add_listener(role, &surfaceListener, this);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(role);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel, BENCH_TITLE);
    xdg_toplevel_set_min_size(toplevel, WIDTH, HEIGHT);
    xdg_toplevel_set_max_size(toplevel, WIDTH, HEIGHT);
    // A commit without a buffer asks for the first configure event; attaching a buffer before that
    // event is a protocol error.
    wl_surface_commit(surface);
    // Each dispatch blocks until events come. A broken connection gives a negative result and ends
    // the loop with configured still false, which Open then returns.
    while (!configured && wl_display_dispatch(display) >= 0) {
    }
    const int stride = WIDTH * static_cast<int>(sizeof(Pixel));
    const std::size_t bytes = static_cast<std::size_t>(stride) * HEIGHT;
    const int fd = memfd_create("kaprenia-floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return false;
    // Shared, so that pixels written here are seen by the compositor through the same descriptor.
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) return false;
    pixels = static_cast<Pixel*>(memory);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    buffer = wl_shm_pool_create_buffer(pool, 0, WIDTH, HEIGHT, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland has duplicated the descriptor for
    // sending, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    return configured;
  }
  // The window stays until the process ends: the bench opens it once.
};

// Takes what the compositor has sent, without waiting.
void ReadPending(wl_display* display) {
  while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
  // A successful prepare_read must be followed by either a read or a cancel; the zero timeout
  // picks one without blocking.
  pollfd socket{wl_display_get_fd(display), POLLIN, 0};
  if (poll(&socket, 1, 0) > 0) {
    wl_display_read_events(display);
  } else {
    wl_display_cancel_read(display);
  }
  // Reading only queues the events; their handlers, such as Ping, run here.
  wl_display_dispatch_pending(display);
}

void FloorShownRowsWayland(benchmark::State& state) {
  static BareWindow bare;
  // Evaluated on the first call only, so repeated calls share one window, and a failed opening is
  // not tried again.
  static const bool opened = HasCompositor() && bare.Open();
  if (!opened) {
    state.SkipWithError("no bare Wayland window (WAYLAND_DISPLAY)");
    return;
  }
  Picture screen = Picture::Over(bare.pixels, WIDTH, HEIGHT);
  FillArea(screen, screen.Bounds(), PALETTE[1]);
  wl_surface_attach(bare.surface, bare.buffer, 0, 0);
  wl_surface_damage_buffer(bare.surface, 0, 0, WIDTH, HEIGHT);
  wl_surface_commit(bare.surface);
  // The full first picture is dealt with before timing starts.
  wl_display_roundtrip(bare.display);
  std::size_t which = 0;
  for (auto _ : state) {
    // Alternates 1, 0, 1 and so on within a call, so successive runs take their rows from
    // different sets.
    which = 1 - which;
    const Pixel* source = FloorRows(which).data();
    for (int g = 0; g < GENERATIONS; ++g) {
      // The source pointer is never reset between rows: row g starts g * LIVE_CELLS pixels into
      // the set.
      Pixel* target = screen.Row(g);
      for (int x = 0; x < LIVE_CELLS; ++x) target[x] = *source++;
      wl_surface_attach(bare.surface, bare.buffer, 0, 0);
      wl_surface_damage_buffer(bare.surface, 0, g, LIVE_CELLS, 1);
      wl_surface_commit(bare.surface);
      // Only a full socket is waited for; another error ends the loop.
      while (wl_display_flush(bare.display) < 0 && errno == EAGAIN) {
        pollfd socket{wl_display_get_fd(bare.display), POLLOUT, 0};
        poll(&socket, 1, -1);  // the socket is full: the compositor reads it
      }
      ReadPending(bare.display);  // the releases, before they fill the socket
    }
  }
  wl_display_roundtrip(bare.display);  // the compositor has had every row
}

// Wall time, because CPU time would leave out what is spent blocked on the compositor.
BENCHMARK(WholeRunWayland)
    ->Name("whole_run_k8/wayland")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FloorShownRowsWayland)
    ->Name("floor/shown_rows_wayland")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

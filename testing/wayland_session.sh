#!/usr/bin/env bash
# The tests' Wayland session: sway on its X11 backend (pixman renderer) inside an Xvfb of its own,
# so that real input sent into that Xvfb with XTest reaches the client through the compositor and
# the compositor's output window is read back, as a user sees it.
# With KAPRENIA_WAYLAND_COMPOSITOR=weston the compositor is weston instead (X11 backend, pixman),
# which offers no server-side decorations: the client draws its own frame. DIR then holds no
# swaysock; DIR/compositor names the compositor either way.
#   wayland_session.sh begin DIR   starts both; DIR then holds run/wayland-1 (the compositor),
#                                  swaysock (its IPC socket's path) and display (the X display)
#   wayland_session.sh end DIR     ends both
# With KAPRENIA_WAYLAND_OUTPUT_SCALE=n the output is the whole Xvfb screen at scale n (the
# scaled tests': each window pixel is n x n of the output's).
# sway refuses to run as root: as root it runs as nobody, in a runtime folder handed to it. Where
# nobody cannot reach DIR (a checkout under /root), DIR is made a link to a folder of the
# session's own in the temporary folder.
set -euo pipefail
step=$1
dir=$2
screen=$(grep -E '^[0-9]+x[0-9]+x[0-9]+$' "$(dirname "$0")/xvfb_screen")
startup_tries=100  # 0.1 s each, for the sockets to appear
# weston's output leaves this much of the screen beside it: it takes X pointer motion as moves
# from where the pointer last entered its window, so the pointer must enter it from outside first
weston_margin=64

as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
nobody_reaches() { "${as_nobody[@]}" test -x "$1"; }

end_session() {
  for name in sway weston xvfb; do
    if [ -f "$dir/$name.pid" ]; then
      kill "$(cat "$dir/$name.pid")" 2>/dev/null || true
      rm -f "$dir/$name.pid"
    fi
  done
}

case "$step" in
  begin)
    end_session 2>/dev/null || true
    if [ -L "$dir" ]; then
      rm -rf "$(readlink -f "$dir")"
      rm -f "$dir"
    fi
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    if [ "$(id -u)" -eq 0 ] && ! nobody_reaches "$(dirname "$dir")"; then
      ln -s "$(mktemp -d "${TMPDIR:-/tmp}/kaprenia-wayland.XXXXXX")" "$dir"
      dir=$(readlink -f "$dir")  # the paths sway is given must be ones nobody can walk
    else
      mkdir -p "$dir"
    fi
    exec 3> "$dir/xvfb.display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset > "$dir/xvfb.log" 2>&1 &
    echo $! > "$dir/xvfb.pid"
    exec 3>&-
    for _ in $(seq $startup_tries); do
      [ -s "$dir/xvfb.display" ] && break
      sleep 0.1
    done
    display=":$(head -n1 "$dir/xvfb.display")"
    echo "$display" > "$dir/display"
    compositor=${KAPRENIA_WAYLAND_COMPOSITOR:-sway}
    echo "$compositor" > "$dir/compositor"
    printf 'output * bg #000000 solid_color\n' > "$dir/config"
    # weston's: a desktop of a colour the program never draws, without its panel, never locked,
    # and without the on-screen keyboard (an input panel that would take the pointer), so that
    # the window is all else
    printf '%s\n' '[core]' 'idle-time=0' '[shell]' 'background-color=0xff204060' \
      'panel-position=none' 'locking=false' '[input-method]' 'path=' > "$dir/weston.ini"
    output_scale=${KAPRENIA_WAYLAND_OUTPUT_SCALE:-}
    if [ -n "$output_scale" ]; then
      size=$(cut -dx -f1,2 <<<"$screen")
      printf 'output * mode %s scale %s\n' "$size" "$output_scale" >> "$dir/config"
    fi
    chmod 755 "$dir"
    chmod 644 "$dir/config" "$dir/weston.ini"
    install -d -m 0700 "$dir/run"
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
      chown nobody:nogroup "$dir/run"
      as_user=("${as_nobody[@]}")
      if ! "${as_user[@]}" test -w "$dir/run"; then
        echo "wayland_session: nobody cannot reach $dir: every folder above it must let it through" >&2
        end_session
        exit 1
      fi
    fi
    if [ "$compositor" = weston ]; then
      "${as_user[@]}" env -i HOME="$dir/run" XDG_RUNTIME_DIR="$dir/run" DISPLAY="$display" \
        WAYLAND_DISPLAY= weston --config="$dir/weston.ini" --backend=x11-backend.so --use-pixman \
        --width=$(($(cut -dx -f1 <<<"$screen") - weston_margin)) \
        --height=$(($(cut -dx -f2 <<<"$screen") - weston_margin)) \
        --socket=wayland-1 > "$dir/weston.log" 2>&1 &
      echo $! > "$dir/weston.pid"
      for _ in $(seq $startup_tries); do
        [ -S "$dir/run/wayland-1" ] && exit 0
        sleep 0.1
      done
      echo "wayland_session: weston did not start; its log:" >&2
      cat "$dir/weston.log" >&2
      end_session
      exit 1
    fi
    "${as_user[@]}" env -i HOME="$dir/run" XDG_RUNTIME_DIR="$dir/run" DISPLAY="$display" \
      WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 WAYLAND_DISPLAY= \
      sway -c "$dir/config" > "$dir/sway.log" 2>&1 &
    echo $! > "$dir/sway.pid"
    for _ in $(seq $startup_tries); do
      sock=$(ls "$dir"/run/sway-ipc.*.sock 2>/dev/null | head -n1 || true)
      if [ -S "$dir/run/wayland-1" ] && [ -n "$sock" ]; then
        echo "$sock" > "$dir/swaysock"
        exit 0
      fi
      sleep 0.1
    done
    echo "wayland_session: sway did not start; its log:" >&2
    cat "$dir/sway.log" >&2
    end_session
    exit 1
    ;;
  end) end_session ;;
  *) echo "usage: wayland_session.sh begin|end DIR" >&2; exit 2 ;;
esac

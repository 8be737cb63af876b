# Sourced: `xvfb`, the command that runs its arguments in an X server of their own, for the
# tests, the benchmarks and the screenshot. The default Xvfb screen is too small and only 8 bits
# deep for the 1003 x 700 window; the screen is testing/xvfb_screen's. -noreset: the server
# would otherwise refuse connections for a moment after each test's last client leaves.
xvfb_screen_file="$(dirname "${BASH_SOURCE[0]}")/../testing/xvfb_screen"
xvfb_screen=$(grep -E '^[0-9]+x[0-9]+x[0-9]+$' "$xvfb_screen_file")
xvfb=(xvfb-run -a -s "-screen 0 $xvfb_screen -nolisten tcp -noreset")

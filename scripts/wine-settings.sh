# Sourced by the scripts that run programs under Wine (wine-run.sh, the package checks): exports
# Wine's settings (testing/wine_settings), each unless the environment has it already, and sets
# WINE_UNRANDOMIZED, the command that every Wine program is run under.
while IFS= read -r wine_setting; do
  wine_setting_name=${wine_setting%%=*}
  [[ $wine_setting == *=* && $wine_setting_name =~ ^[A-Z_]+$ ]] || continue
  [ -n "${!wine_setting_name+set}" ] || export "$wine_setting"
done <"$(dirname "${BASH_SOURCE[0]}")/../testing/wine_settings"
unset wine_setting wine_setting_name
# Every Wine program here without address-space randomization. Debian's Wine has no preloader,
# which would reserve the addresses Windows fixes, among them the shared user data at 0x7ffe0000,
# before anything else is mapped; Wine's loader is not position-independent (at 0x7d000000), and
# the kernel puts its heap anywhere in the 1 GB after it, so in one start in some thousands (2 of
# 421 tests on one machine) the heap already covers that address: the program ends at once with
# status 1 and nothing but "failed to map the shared user data: c0000018" (an err: line).
# Without randomization the heap starts right after the loader, 48 MB below.
WINE_UNRANDOMIZED=(setarch "$(uname -m)" -R)

# Sourced by the scripts that run programs under Wine (wine-run.sh, the package checks): exports
# Wine's settings (testing/wine_settings), each unless the environment has it already.
while IFS= read -r wine_setting; do
  wine_setting_name=${wine_setting%%=*}
  [[ $wine_setting == *=* && $wine_setting_name =~ ^[A-Z_]+$ ]] || continue
  [ -n "${!wine_setting_name+set}" ] || export "$wine_setting"
done <"$(dirname "${BASH_SOURCE[0]}")/../testing/wine_settings"
unset wine_setting wine_setting_name

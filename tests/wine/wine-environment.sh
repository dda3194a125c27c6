# Sourced with the prefix folder as its argument: the environment every
# command of the Windows test stage runs in.
export WINEPREFIX="$1"
export WINEDEBUG=-all
# A test may turn more of Wine's DLLs off (GAUGE_WINE_DLL_OVERRIDES, e.g.
# "winealsa.drv=d" for a machine without sound).
export WINEDLLOVERRIDES="mscoree,mshtml=${GAUGE_WINE_DLL_OVERRIDES:+;$GAUGE_WINE_DLL_OVERRIDES}"
export WINEARCH=win32
# An ALSA null device gives Wine's audio a device to work with, headless.
alsa_config="$1.asoundrc"
if [[ ! -f "$alsa_config" ]]; then
  mkdir -p "$(dirname "$alsa_config")"
  echo 'pcm.!default { type null }' >"$alsa_config"
fi
export ALSA_CONFIG_PATH="$alsa_config"
unset DISPLAY

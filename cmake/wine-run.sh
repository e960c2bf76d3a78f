#!/bin/sh
# Runs a Windows program under wine64, in the prefix the Windows build uses
# (build-windows/wine unless WINEPREFIX names another), quietly: no wine
# diagnostics and no offer to install Mono or Gecko. Arguments and file
# names are UTF-8, as on any current Linux system.
here="$(cd "$(dirname "$0")" && pwd)"
: "${WINEPREFIX:=$here/../build-windows/wine}"
export WINEPREFIX
export WINEDEBUG=-all
export LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
exec "$wine" "$@"

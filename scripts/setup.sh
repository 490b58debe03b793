#!/usr/bin/env bash
# Installs what the build, the tests and the demo need (Debian packages). Safe to run again.
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-private-dev qt6-translations-l10n libpq-dev postgresql
      libsqlite3-dev libssl-dev googletest libgtest-dev fonts-liberation xvfb xauth poppler-utils sqlite3
      libgl-dev libxcb1-dev libxcb-xtest0-dev zbar-tools cups printer-driver-cups-pdf openbox xdotool x11-utils)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Builds bldcfg and starts it on its virtual driver.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBLDCFG_WITH_QT=ON -DBLDCFG_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)"
if [ ! -x build/bldcfg ]; then
  echo "The main window is not built yet: nothing to start."
  exit 0
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: run ./run.sh in a desktop session (or over ssh -X)." >&2
  exit 1
fi
exec build/bldcfg --simulate "$@"

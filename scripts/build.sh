#!/usr/bin/env bash
# Configures and builds everything into build/ (Ninja, all cores).
# Optimised as RelWithDebInfo but without debug information: every test program links the whole
# runtime statically, so with it the tree takes some 3.5 GB of disk, without it some 230 MB, and
# a test machine with little room left fails the build. For a profiler, configure a build
# directory of your own with -DCMAKE_BUILD_TYPE=RelWithDebInfo.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build build -j"$(nproc)"

#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, all cores): the targets given, or everything (the
# programs, the tests and the benchmarks) when none is given.
#   scripts/build.sh [target...]
# Optimised as RelWithDebInfo but without debug information: every test program links the whole
# runtime statically, so with it the tree takes some 3.5 GB of disk, without it some 230 MB, and
# a test machine with little room left fails the build. For a profiler, configure a build
# directory of your own with -DCMAKE_BUILD_TYPE=RelWithDebInfo.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build -j"$(nproc)" --target "$@"
else
  cmake --build build -j"$(nproc)"
fi

#!/usr/bin/env bash
# Configures and builds (Ninja, all cores): the targets given, or everything (the programs, the
# tests and the benchmarks) when none is given.
#   scripts/build.sh [--o3 | --sanitize] [target...]
# Without an option it builds into build/, optimised as RelWithDebInfo but without debug
# information: every test program links the whole runtime statically, so with it the tree takes
# some 3.5 GB of disk, without it some 230 MB, and a test machine with little room left fails the
# build. For a profiler, configure a build directory of your own with
# -DCMAKE_BUILD_TYPE=RelWithDebInfo.
#   --o3        into build-o3/, with the compiler's own Release flags (-O3), as a packager builds
#   --sanitize  into build-asan/, with AddressSanitizer and UndefinedBehaviorSanitizer (line
#               tables only, so that a report names its lines and the tree stays small)
# Every compiler warning is an error (KZ_WARNINGS_AS_ERRORS): the programs build without one, and a
# new one fails the build, the test command's with it. The run command builds into the same folder
# with the same flags, so going from one command to the other rebuilds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
flags=(-DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG")
case "${1:-}" in
  --o3) dir=build-o3; flags=(); shift ;;
  --sanitize) dir=build-asan; shift
    flags=(-DKZ_SANITIZE=ON -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG") ;;
esac
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKZ_WARNINGS_AS_ERRORS=ON "${flags[@]}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j"$(nproc)" --target "$@"
else
  cmake --build "$dir" -j"$(nproc)"
fi

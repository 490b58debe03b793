#!/usr/bin/env bash
# The test command: installs what is needed, builds everything (the programs, the tests and the
# benchmarks), runs every test against a throwaway PostgreSQL cluster, stops it, and exits
# non-zero on any failure. Further arguments go to CTest.
#   scripts/test.sh [--o3 | --sanitize] [ctest arguments...]
#   --o3        the same suite built with the compiler's own Release flags (-O3), in build-o3/
#   --sanitize  the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in
#               build-asan/: a sanitizer's report ends the program that made it, so its test fails
set -euo pipefail
cd "$(dirname "$0")/.."
say() { printf '\n==> %s\n' "$*"; }
variant=() dir=build how=""
case "${1:-}" in
  --o3) variant=(--o3) dir=build-o3 how="with the compiler's own Release flags (-O3)"; shift ;;
  --sanitize) variant=(--sanitize) dir=build-asan how="with AddressSanitizer and UndefinedBehaviorSanitizer"; shift
    # Memory accesses out of bounds, after a free, into a stack frame that has returned, and
    # undefined behaviour; leaks are not looked for.
    export ASAN_OPTIONS="detect_leaks=0:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}" ;;
esac
say "Installing the packages the build and the tests need (once)"
scripts/setup.sh
say "Building the programs, the tests and the benchmarks${how:+ $how}, every compiler warning an error"
scripts/build.sh "${variant[@]}"
say "Running every test against a throwaway database"
exec scripts/with-pg.sh ctest --test-dir "$dir" -j"$(nproc)" --output-on-failure "$@"

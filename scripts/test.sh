#!/usr/bin/env bash
# The test command: installs what is needed, builds everything (the programs, the tests and the
# benchmarks), runs every test against a throwaway PostgreSQL cluster, stops it, and exits
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { printf '\n==> %s\n' "$*"; }
say "Installing the packages the build and the tests need (once)"
scripts/setup.sh
say "Building the programs, the tests and the benchmarks"
scripts/build.sh
say "Running every test against a throwaway database"
exec scripts/with-pg.sh ctest --test-dir build -j"$(nproc)" --output-on-failure "$@"

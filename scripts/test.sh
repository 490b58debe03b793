#!/usr/bin/env bash
# The test command: installs what is needed, builds, runs every test against a throwaway
# PostgreSQL cluster, stops it, and exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec scripts/with-pg.sh ctest --test-dir build -j"$(nproc)" --output-on-failure "$@"

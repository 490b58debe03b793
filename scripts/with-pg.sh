#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster (PGHOST/PGUSER set for it), e.g. a benchmark:
#   scripts/with-pg.sh build/bench/db_layer
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/pg.sh
tmp=$(mktemp -d /tmp/kzpg.XXXXXX)
chmod 755 "$tmp"
cleanup() { pg_cluster_stop "$tmp/data"; rm -rf "$tmp"; }
trap cleanup EXIT
pg_cluster_init "$tmp/data" "$tmp/sock"
pg_cluster_start "$tmp/data" "$tmp/sock" "$tmp/pg.log" -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200
export PGHOST="$tmp/sock" PGUSER=postgres
unset PGDATABASE PGPASSWORD
export QT_QPA_PLATFORM=offscreen
"$@"

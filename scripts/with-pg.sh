#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster (PGHOST/PGUSER/PGPASSFILE set for it), e.g. a
# benchmark:
#   scripts/with-pg.sh build/bench/db_layer
# Its superuser logs in with a generated password, kept in a password file (mode 0600) in the
# cluster's own temporary folder; the socket folder is reachable by its owner only.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/pg.sh
tmp=$(mktemp -d /tmp/kzpg.XXXXXX)
chmod 711 "$tmp"  # the server (user postgres) reaches its folders inside; nobody else lists them
cleanup() { pg_cluster_stop "$tmp/data"; rm -rf "$tmp"; }
trap cleanup EXIT
password=$(pg_new_password)
pg_cluster_init "$tmp/data" "$tmp/sock" "$password"
pg_write_passfile "$tmp/pgpass" "$tmp/sock" postgres "$password"
pg_cluster_start "$tmp/data" "$tmp/sock" "$tmp/pg.log" -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200
export PGHOST="$tmp/sock" PGUSER=postgres PGPASSFILE="$tmp/pgpass"
unset PGDATABASE PGPASSWORD
export QT_QPA_PLATFORM=offscreen
"$@"

#!/usr/bin/env bash
# The run command: installs what is needed, builds, starts the local demo database (kept under
# var/pg between runs), brings it up to the schema files, writes the programs' INI files and starts
# UQUORVIAWEB in the private working folder var/work.
#   scripts/run.sh [--reset-demo] [program arguments...]
# The database is created with the demo rows the first time; later runs only add new schema files
# and keep every row. --reset-demo dumps the database into var/backups/ and makes it anew.
set -euo pipefail
cd "$(dirname "$0")/.."
reset=0
args=()
for a in "$@"; do
  if [ "$a" = --reset-demo ]; then reset=1; else args+=("$a"); fi
done
scripts/setup.sh
scripts/build.sh
. scripts/pg.sh

root=$PWD
data=$root/var/pg/data
sock=$root/var/pg/sock
mkdir -p "$root/var"
if [ ! -f "$data/PG_VERSION" ]; then
  pg_cluster_init "$data" "$sock"
fi
mkdir -p "$sock"; chown postgres "$sock"
if ! runuser -u postgres -- "$(pg_bindir)/pg_ctl" -D "$data" status >/dev/null 2>&1; then
  pg_cluster_start "$data" "$sock" "$root/var/pg/server.log"
fi
psql_admin() { psql -X -q -v ON_ERROR_STOP=1 -h "$sock" -U postgres "$@"; }
rm -f "$root/var/pg/demo.sha256"  # the previous run command's marker; the database now keeps a record
exists=$(psql_admin -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname='quorvia'")
if [ "$reset" = 1 ] && [ "$exists" = 1 ]; then
  mkdir -p "$root/var/backups" && chmod 700 "$root/var/backups"  # it holds the users' rows
  backup=$root/var/backups/quorvia-$(date +%Y%m%d-%H%M%S).sql
  "$(pg_bindir)/pg_dump" -h "$sock" -U postgres -d quorvia -f "$backup"
  echo "The demo database was saved to $backup"
  psql_admin -d postgres -c "DROP DATABASE quorvia WITH (FORCE)"
  exists=
fi
if [ "$exists" != 1 ]; then
  psql_admin -d postgres -c "DO \$\$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname='quorvia') THEN CREATE ROLE quorvia LOGIN; END IF; END\$\$"
  psql_admin -d postgres -c "CREATE DATABASE quorvia OWNER quorvia TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'"
fi
# Schema files not yet applied run once each; the demo rows go into a new database only.
build/bin/kzdbmigrate --schema db/schema --demo db/demo "host=$sock dbname=quorvia user=quorvia"

scripts/write-ini.sh "host=$sock dbname=quorvia user=quorvia"
for f in config/*; do [ -f "$f" ] && cp "$f" build/bin/; done

mkdir -p var/work && chmod 700 var/work
cd var/work
unset PGHOST PGDATABASE PGUSER PGPASSWORD
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$root/build/bin/UQUORVIAWEB" ${args[@]+"${args[@]}"}
fi
exec "$root/build/bin/UQUORVIAWEB" ${args[@]+"${args[@]}"}

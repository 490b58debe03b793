#!/usr/bin/env bash
# The run command: installs what is needed, builds, starts the local demo database (created with
# the schema and the demo rows the first time, kept under var/pg between runs), writes the
# programs' INI files and starts UQUORVIAWEB in the private working folder var/work.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
. scripts/pg.sh

root=$PWD
data=$root/var/pg/data
sock=$root/var/pg/sock
mkdir -p "$root/var"
fresh=0
if [ ! -f "$data/PG_VERSION" ]; then
  pg_cluster_init "$data" "$sock"
  fresh=1
fi
mkdir -p "$sock"; chown postgres "$sock"
if ! runuser -u postgres -- "$(pg_bindir)/pg_ctl" -D "$data" status >/dev/null 2>&1; then
  pg_cluster_start "$data" "$sock" "$root/var/pg/server.log"
fi
psql_admin() { psql -X -q -v ON_ERROR_STOP=1 -h "$sock" -U postgres "$@"; }
# The demo database is made anew from db/schema and db/demo whenever those files change (it holds
# demo rows only); otherwise it is kept between runs.
stamp=$root/var/pg/demo.sha256
want=$(cat db/schema/*.sql db/demo/*.sql 2>/dev/null | sha256sum | cut -d' ' -f1)
have=$(cat "$stamp" 2>/dev/null || true)
exists=$(psql_admin -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname='quorvia'")
if [ "$fresh" = 1 ] || [ "$exists" != 1 ] || [ "$want" != "$have" ]; then
  psql_admin -d postgres -c "DO \$\$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname='quorvia') THEN CREATE ROLE quorvia LOGIN; END IF; END\$\$"
  psql_admin -d postgres -c "DROP DATABASE IF EXISTS quorvia WITH (FORCE)"
  psql_admin -d postgres -c "CREATE DATABASE quorvia OWNER quorvia TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'"
  for f in db/schema/*.sql db/demo/*.sql; do
    [ -f "$f" ] && psql -X -q -v ON_ERROR_STOP=1 -h "$sock" -U quorvia -d quorvia -f "$f"
  done
  echo "$want" > "$stamp"
fi

scripts/write-ini.sh "host=$sock dbname=quorvia user=quorvia"
for f in config/*; do [ -f "$f" ] && cp "$f" build/bin/; done

mkdir -p var/work && chmod 700 var/work
cd var/work
unset PGHOST PGDATABASE PGUSER PGPASSWORD
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$root/build/bin/UQUORVIAWEB" "$@"
fi
exec "$root/build/bin/UQUORVIAWEB" "$@"

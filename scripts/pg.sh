#!/usr/bin/env bash
# PostgreSQL cluster helpers shared by the run and test commands. Source this file.
# A cluster here listens on a unix socket only, runs as the postgres user (initdb refuses root),
# and is created with UTF8 and the C collation.
pg_bindir() { ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1; }

# pg_cluster_init DATADIR SOCKDIR
pg_cluster_init() {
  local data=$1 sock=$2 bin; bin=$(pg_bindir)
  mkdir -p "$(dirname "$data")" "$sock"
  chown postgres "$(dirname "$data")" "$sock"
  runuser -u postgres -- "$bin/initdb" -D "$data" -E UTF8 --locale=C -A trust -U postgres >/dev/null
}

# pg_cluster_start DATADIR SOCKDIR LOGFILE [extra -c options...]
pg_cluster_start() {
  local data=$1 sock=$2 log=$3 bin; shift 3; bin=$(pg_bindir)
  touch "$log"; chown postgres "$log"
  runuser -u postgres -- "$bin/pg_ctl" -D "$data" -l "$log" -w -t 60 \
    -o "-c listen_addresses='' -k $sock $*" start >/dev/null
}

pg_cluster_stop() {
  local data=$1 bin; bin=$(pg_bindir)
  runuser -u postgres -- "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
}

#!/usr/bin/env bash
# PostgreSQL cluster helpers shared by the run and test commands. Source this file.
# A cluster here listens on a unix socket only, runs as the postgres user (initdb refuses root),
# and is created with UTF8 and the C collation. Every role logs in with its password (SCRAM):
# the socket folder is reachable by its owner only, and each password lives in a libpq password
# file of mode 0600 that the clients name (PGPASSFILE, or passfile= in a conninfo).
pg_bindir() { ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1; }

# The authentication every cluster of ours ends up with.
pg_hba_scram() {
  echo "# Every role logs in with its password (SCRAM), on the unix socket only."
  echo "local all all scram-sha-256"
}

# A new random password (hexadecimal, so it needs no quoting anywhere).
pg_new_password() { od -An -N24 -tx1 /dev/urandom | tr -d ' \n'; }

# pg_write_passfile FILE SOCKDIR USER PASSWORD: a password file (mode 0600) with one line, for
# connections to the socket folder SOCKDIR as USER.
pg_write_passfile() {
  local file=$1 sock=$2 user=$3 password=$4 host
  host=$(printf '%s' "$sock" | sed -e 's/\\/\\\\/g' -e 's/:/\\:/g')
  ( umask 077; printf '%s:*:*:%s:%s\n' "$host" "$user" "$password" > "$file.new" )
  mv -f "$file.new" "$file"
  chmod 600 "$file"
}

# pg_password_of FILE: the password of a file that pg_write_passfile wrote.
pg_password_of() { sed -n '1s/.*://p' "$1"; }

# pg_cluster_init DATADIR SOCKDIR PASSWORD: a new cluster whose superuser postgres has PASSWORD.
pg_cluster_init() {
  local data=$1 sock=$2 password=$3 bin pwfile; bin=$(pg_bindir)
  mkdir -p "$(dirname "$data")" "$sock"
  chown postgres "$(dirname "$data")" "$sock"
  chmod 700 "$sock"
  pwfile=$(mktemp /tmp/kzpw.XXXXXX)  # mode 0600; initdb reads it as postgres
  printf '%s\n' "$password" > "$pwfile"
  chown postgres "$pwfile"
  runuser -u postgres -- "$bin/initdb" -D "$data" -E UTF8 --locale=C -U postgres \
    --auth=scram-sha-256 --pwfile="$pwfile" >/dev/null
  rm -f "$pwfile"
  pg_hba_scram > "$data/pg_hba.conf"
}

# pg_cluster_start DATADIR SOCKDIR LOGFILE [extra -c options...]
# The server log is readable by its owner only: it may quote statements and their values.
pg_cluster_start() {
  local data=$1 sock=$2 log=$3 bin; shift 3; bin=$(pg_bindir)
  touch "$log"; chown postgres "$log"; chmod 600 "$log"
  runuser -u postgres -- "$bin/pg_ctl" -D "$data" -l "$log" -w -t 60 \
    -o "-c listen_addresses='' -k $sock $*" start >/dev/null
}

pg_cluster_stop() {
  local data=$1 bin; bin=$(pg_bindir)
  runuser -u postgres -- "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
}

pg_cluster_reload() {
  local data=$1 bin; bin=$(pg_bindir)
  runuser -u postgres -- "$bin/pg_ctl" -D "$data" reload >/dev/null
}

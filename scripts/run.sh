#!/usr/bin/env bash
# The run command: installs what is needed, builds the programs it runs, starts the local demo
# database (kept under var/pg between runs), brings it up to the schema files, writes the
# programs' INI files and printer set-up and starts UQUORVIAWEB in the private working folder
# var/work.
#   scripts/run.sh [--reset-demo] [program arguments...]
# The database is created with the demo rows the first time; later runs only add new schema files
# and keep every row. --reset-demo dumps the database into var/backups/ and makes it anew.
#
# Every role of the database logs in with a generated password: the superuser's is kept in
# var/pgpass.admin (for this script), the programs' role's in var/pgpass (named by the programs'
# connection settings), both mode 0600. The socket folder var/pg/sock is reachable by its owner
# only; the README tells how a second local user is let in.
set -euo pipefail
cd "$(dirname "$0")/.."
reset=0
args=()
for a in "$@"; do
  if [ "$a" = --reset-demo ]; then reset=1; else args+=("$a"); fi
done
say() { printf '\n==> %s\n' "$*"; }

say "Installing the packages the programs and the demo need (once)"
scripts/setup.sh
say "Building the main program, the print programs and the migration tool"
scripts/build.sh UQUORVIAWEB OAVLIMP01 OAVLIMP02 OAVLIMP03 OFRMIMP01 OFRMIMP02 OFRMIMP03 OFRMIMP09 kzdbmigrate
. scripts/pg.sh

root=$PWD
data=$root/var/pg/data
sock=$root/var/pg/sock
adminPass=$root/var/pgpass.admin
appPass=$root/var/pgpass
mkdir -p "$root/var"
unset PGHOST PGPORT PGDATABASE PGUSER PGPASSWORD PGPASSFILE PGSERVICE
say "Starting the demo database (var/pg)"
if [ ! -f "$data/PG_VERSION" ]; then
  password=$(pg_new_password)
  pg_cluster_init "$data" "$sock" "$password"
  pg_write_passfile "$adminPass" "$sock" postgres "$password"
  pg_write_passfile "$appPass" "$sock" quorvia "$(pg_new_password)"
fi
if [ ! -d "$sock" ]; then
  mkdir -p "$sock"; chown postgres "$sock"; chmod 700 "$sock"
fi
chmod o= "$sock"  # nobody but the server's owner (and a group the administrator chose) reaches it
if ! runuser -u postgres -- "$(pg_bindir)/pg_ctl" -D "$data" status >/dev/null 2>&1; then
  pg_cluster_start "$data" "$sock" "$root/var/pg/server.log"
fi
chmod 600 "$root/var/pg/server.log"
psql_admin() { PGPASSFILE=$adminPass psql -X -q -v ON_ERROR_STOP=1 -h "$sock" -U postgres "$@"; }

# A cluster that an earlier run command made let every local user in without a password, and one
# whose password files were lost cannot be reached: both get new passwords for every role, set
# while the socket folder is reachable by the server's owner alone, and password authentication
# from then on. The database and its rows stay as they are.
if ! cmp -s <(pg_hba_scram) "$data/pg_hba.conf" || [ ! -s "$adminPass" ] || [ ! -s "$appPass" ]; then
  say "Giving every role of the demo database a password"
  chmod 700 "$sock"
  printf 'local all all trust\n' > "$data/pg_hba.conf"
  pg_cluster_reload "$data"
  for _ in $(seq 50); do
    PGPASSFILE=$root/var/.no-password-file psql -X -q -h "$sock" -U postgres -d postgres -tAc 'SELECT 1' >/dev/null 2>&1 && break
    sleep 0.1
  done
  adminPassword=$(pg_new_password)
  appPassword=$(pg_new_password)
  # The passwords go in on standard input, never on a command line that ps would show.
  {
    printf "ALTER ROLE postgres PASSWORD '%s';\n" "$adminPassword"
    printf "DO \$\$BEGIN IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'quorvia') THEN ALTER ROLE quorvia PASSWORD '%s'; END IF; END\$\$;\n" "$appPassword"
  } | PGPASSFILE=$root/var/.no-password-file psql -X -q -v ON_ERROR_STOP=1 -h "$sock" -U postgres -d postgres -f -
  pg_write_passfile "$adminPass" "$sock" postgres "$adminPassword"
  pg_write_passfile "$appPass" "$sock" quorvia "$appPassword"
  pg_hba_scram > "$data/pg_hba.conf"
  pg_cluster_reload "$data"
fi

rm -f "$root/var/pg/demo.sha256"  # the previous run command's marker; the database now keeps a record
exists=$(psql_admin -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname='quorvia'")
if [ "$reset" = 1 ] && [ "$exists" = 1 ]; then
  mkdir -p "$root/var/backups" && chmod 700 "$root/var/backups"  # it holds the users' rows
  backup=$root/var/backups/quorvia-$(date +%Y%m%d-%H%M%S).sql
  PGPASSFILE=$adminPass "$(pg_bindir)/pg_dump" -h "$sock" -U postgres -d quorvia -f "$backup"
  chmod 600 "$backup"
  echo "The demo database was saved to $backup"
  psql_admin -d postgres -c "DROP DATABASE quorvia WITH (FORCE)"
  exists=
fi
if [ "$exists" != 1 ]; then
  {
    printf "DO \$\$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'quorvia') THEN CREATE ROLE quorvia LOGIN; END IF; END\$\$;\n"
    printf "ALTER ROLE quorvia PASSWORD '%s';\n" "$(pg_password_of "$appPass")"
  } | psql_admin -d postgres -f -
  psql_admin -d postgres -c "CREATE DATABASE quorvia OWNER quorvia TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'"
fi

# A conninfo value between quotes, so that a folder with blanks in its name is one value.
connValue() { printf "'%s'" "$(printf '%s' "$1" | sed -e "s/\\\\/\\\\\\\\/g" -e "s/'/\\\\'/g")"; }
conninfo="host=$(connValue "$sock") dbname=quorvia user=quorvia passfile=$(connValue "$appPass")"

say "Bringing the demo database up to the schema files"
# Schema files not yet applied run once each; the demo rows go into a new database only.
build/bin/kzdbmigrate --schema db/schema --demo db/demo "$conninfo"

say "Writing the programs' settings"
scripts/write-ini.sh "$conninfo"
for f in config/*; do [ -f "$f" ] && cp "$f" build/bin/; done
chmod 600 build/bin/PRFCONEX.CSV  # it holds the municipalities' database passwords

mkdir -p var/work var/prints && chmod 700 var/work var/prints
# The demo prints into a PDF file, so that it prints on a machine without a printer. A printer
# set-up already there (the clerk's own) is kept.
if [ ! -e var/work/KZPRN.INI ]; then
  ( umask 077
    printf '[Printer]\nName=pdf:%s\nPaperSize=9\nOrientation=1\nCopies=1\nColor=1\nDuplex=1\n' \
      "$root/var/prints/impressao.pdf" > var/work/KZPRN.INI )
  echo "The programs print into $root/var/prints/impressao.pdf (var/work/KZPRN.INI names the printer)."
fi

say "Starting UQUORVIAWEB"
cd var/work
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$root/build/bin/UQUORVIAWEB" ${args[@]+"${args[@]}"}
fi
exec "$root/build/bin/UQUORVIAWEB" ${args[@]+"${args[@]}"}

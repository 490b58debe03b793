#!/usr/bin/env bash
# Writes the programs' INI files into build/bin from the local settings in var/settings.env,
# which the first run creates with random keys (mode 0600). Usage: write-ini.sh CONNINFO
set -euo pipefail
cd "$(dirname "$0")/.."
conninfo=$1
mkdir -p var
settings=var/settings.env
if [ ! -f "$settings" ]; then
  umask 077
  {
    echo "VALUE_STORE_KEY=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n' | tr a-f A-F)"
    echo "CLASS_KEY=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n' | tr a-f A-F)"
    # The master access code of the login: six upper-case letters.
    echo "MASTER_CODE=$(od -An -N6 -tu1 /dev/urandom | awk '{for (i = 1; i <= NF; i++) printf "%c", 65 + $i % 26}')"
  } > "$settings"
fi
chmod 600 "$settings"
. "$settings"
for prog in UQUORVIAWEB OAVLIMP01 OAVLIMP02 OAVLIMP03 OFRMIMP01 OFRMIMP02 OFRMIMP03 OFRMIMP09; do
  ini="build/bin/$prog.INI"
  umask 077
  {
    echo "[KZFiles]"
    # Picture names such as "imagens/barra.gif" are looked up under this folder.
    echo "GraphPath=$PWD/resources/"
    echo
    echo "[Database]"
    echo "ConnInfo=$conninfo"
    echo "; Seconds a statement waits for a row another station holds before it says so (1 or more)."
    echo "LockTimeoutSeconds=5"
    echo "; Seconds the program waits for the server's answer to a statement before it gives up,"
    echo "; cancels the statement and ends with the database message (longer than the lock wait)."
    echo "StatementTimeoutSeconds=120"
    echo
    echo "[KZCrypt]"
    echo "ValueStoreKey=$VALUE_STORE_KEY"
    echo "ClassKey=$CLASS_KEY"
    if [ "$prog" = UQUORVIAWEB ]; then
      echo
      echo "[Access]"
      echo "MasterCode=$MASTER_CODE"
      echo
      echo "[Update]"
      echo "; The page where new versions are published, named by the outdated-version message."
      echo "Site=${UPDATE_SITE:-}"
    fi
  } > "$ini"
done

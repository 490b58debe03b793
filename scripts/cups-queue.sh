#!/usr/bin/env bash
# A private CUPS scheduler with one PDF queue, for the test that prints through a real printer
# queue: the scheduler listens on a unix socket in its own folder only, and the queue QUEUE turns
# every job into a PDF file in that folder's "out" subfolder.
#   scripts/cups-queue.sh start DIR QUEUE   # then CUPS_SERVER=DIR/cups.sock reaches it
#   scripts/cups-queue.sh stop DIR QUEUE
# Needs root (the scheduler runs its filters as user lp) and the Debian packages cups and
# printer-driver-cups-pdf. The PDF backend reads a queue's settings only from
# /etc/cups/cups-pdf-QUEUE.conf: that one file is written at the start and removed at the stop.
set -euo pipefail
cmd=${1:-}
dir=${2:-}
queue=${3:-}
usage() { echo "usage: $0 start|stop DIR QUEUE" >&2; exit 2; }
[ -n "$cmd" ] && [ -n "$dir" ] && [ -n "$queue" ] || usage
backendConf=/etc/cups/cups-pdf-$queue.conf

stop() {
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$dir/cupsd.pid"
  fi
  rm -f "$backendConf"
}

case $cmd in
stop) stop; rm -rf "$dir"; exit 0 ;;
start) ;;
*) usage ;;
esac

stop
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
rm -rf "$dir/etc" "$dir/cache" "$dir/state" "$dir/spool" "$dir/tmp" "$dir/log" "$dir/out"
mkdir -p "$dir/etc/ppd" "$dir/cache" "$dir/state" "$dir/spool" "$dir/tmp" "$dir/log" "$dir/out"
chmod 755 "$dir" "$dir/etc" "$dir/etc/ppd"
chgrp lp "$dir/spool" "$dir/tmp" "$dir/cache"
chmod 1770 "$dir/spool" "$dir/tmp"
chmod 770 "$dir/cache"
chmod 1777 "$dir/out"

{
  echo "ServerRoot $dir/etc"
  echo "CacheDir $dir/cache"
  echo "StateDir $dir/state"
  echo "RequestRoot $dir/spool"
  echo "TempDir $dir/tmp"
  echo "ServerBin /usr/lib/cups"
  echo "DataDir /usr/share/cups"
  echo "ErrorLog $dir/log/error_log"
  echo "AccessLog $dir/log/access_log"
  echo "PageLog $dir/log/page_log"
  echo "User lp"
  echo "Group lp"
  echo "SystemGroup root"
} > "$dir/etc/cups-files.conf"
{
  echo "Listen $dir/cups.sock"
  echo "LogLevel warn"
  echo "Browsing No"
  echo "WebInterface No"
  echo "DefaultAuthType None"
  echo "<Location />"
  echo "  Order allow,deny"
  echo "  Allow all"
  echo "</Location>"
  echo "<Policy default>"
  echo "  <Limit All>"
  echo "    Order deny,allow"
  echo "  </Limit>"
  echo "</Policy>"
} > "$dir/etc/cupsd.conf"
{
  echo "Out $dir/out"
  echo "AnonDirName $dir/out"
  echo "Log $dir/log"
  echo "UserUMask 0022"
} > "$backendConf"

setsid /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
echo $! > "$dir/cupsd.pid"
for _ in $(seq 100); do [ -S "$dir/cups.sock" ] && break; sleep 0.1; done
if [ ! -S "$dir/cups.sock" ]; then
  echo "the CUPS scheduler did not start:" >&2
  cat "$dir/log/"* >&2 || true
  stop
  exit 1
fi
# The cairo renderer keeps the texts of the job readable in the PDF the queue writes.
/usr/sbin/lpadmin -h "$dir/cups.sock" -p "$queue" -E -v "cups-pdf:/$queue" \
  -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o pdftops-renderer-default=pdftocairo 2>/dev/null

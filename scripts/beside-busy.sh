#!/usr/bin/env bash
# Runs a command beside busy processes, as on a machine doing other work: the program and the
# tests must give the same result there as on a quiet machine. The busy processes (twice the
# cores by default, or KZ_BUSY of them) each spin on the processor; half of them sleep a moment
# now and then, so that the scheduler keeps moving them about. They end with the command, whose
# exit status is this script's.
#   scripts/beside-busy.sh scripts/with-pg.sh build/bin/test_menu_type_ahead
#   KZ_BUSY=4 scripts/beside-busy.sh scripts/test.sh --sanitize
#   scripts/beside-busy.sh --runs 10 scripts/with-pg.sh build/bin/test_menu_type_ahead
# With --runs N the command runs N times, one after the other, and the script says how many
# passed; it exits non-zero when any failed.
set -uo pipefail
runs=1
if [ "${1:-}" = "--runs" ]; then
  runs=$2
  shift 2
fi
if [ $# -eq 0 ]; then
  echo "usage: scripts/beside-busy.sh [--runs N] command [arguments...]" >&2
  exit 2
fi
busy=${KZ_BUSY:-$((2 * $(nproc)))}
pids=()
cleanup() {
  [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null
  wait "${pids[@]}" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM
for i in $(seq "$busy"); do
  if [ $((i % 2)) -eq 0 ]; then
    # Spins for a while, then sleeps a little: wakes up often, as a busy server's processes do.
    ( while :; do for _ in $(seq 20000); do :; done; sleep 0.01; done ) &
  else
    ( while :; do :; done ) &
  fi
  pids+=($!)
done
echo "beside-busy: $busy busy processes beside the command; load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
passed=0
status=0
for run in $(seq "$runs"); do
  "$@"
  rc=$?
  if [ "$rc" -eq 0 ]; then
    passed=$((passed + 1))
  else
    status=$rc
  fi
  [ "$runs" -gt 1 ] && echo "beside-busy: run $run of $runs: exit $rc; load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
done
[ "$runs" -gt 1 ] && echo "beside-busy: $passed of $runs runs passed" >&2
exit "$status"

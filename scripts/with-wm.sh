#!/usr/bin/env bash
# Runs a command on an X display of its own (Xvfb, on a display number the server picks itself)
# with the window manager openbox running, for the tests that need a real window system and
# window manager; the command gets DISPLAY and QT_QPA_PLATFORM=xcb. Exits 77 (a skip for CTest)
# when Xvfb, openbox, xdotool or xprop is missing (scripts/setup.sh installs them).
#   scripts/with-wm.sh build/bin/test_runtime_ui_modal_owner_wm
set -uo pipefail
for tool in Xvfb openbox xdotool xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "with-wm: $tool is missing; scripts/setup.sh installs it" >&2
    exit 77
  fi
done
tmp=$(mktemp -d /tmp/kzwm.XXXXXX)
xvfb=
wm=
stop_display() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  wm= xvfb=
}
cleanup() {
  stop_display
  rm -rf "$tmp"
}
trap cleanup EXIT

# The server writes the number of the display it took (one nobody else uses) once it is ready;
# openbox with its default settings, not a user's own, is ready once it names itself on the root
# window. A display openbox cannot reach (seen beside other work that starts and ends many X
# servers) is given up for a new one, three times at most.
start_display() {
  rm -f "$tmp/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb=$!
  for _ in $(seq 300); do
    [ -s "$tmp/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$tmp/display" ]; then
    echo "with-wm: Xvfb did not start" >&2
    cat "$tmp/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(tr -d '[:space:]' < "$tmp/display")"
  HOME=$tmp XDG_CONFIG_HOME=$tmp/config openbox >"$tmp/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "with-wm: openbox did not start" >&2
    cat "$tmp/openbox.log" >&2
    return 1
  fi
}
started=0
for _ in 1 2 3; do
  if start_display; then started=1; break; fi
  stop_display
done
[ "$started" = 1 ] || exit 1

export QT_QPA_PLATFORM=xcb QT_XCB_NO_MITSHM=1
"$@"
status=$?
exit $status

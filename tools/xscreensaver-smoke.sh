#!/usr/bin/env bash
# Smoke test of the saver under the real xscreensaver daemon (Debian's xscreensaver and
# xscreensaver-gl, which tools/install-test-tools.sh installs):
#   tools/xscreensaver-smoke.sh [path/to/velmora3d]
# On a private Xvfb (-ac, so the daemon's user needs no cookie) the daemon runs with a fresh
# HOME whose ~/.xscreensaver lists the saver alone, as "Velmora 3D", from a copy of the build
# in a folder that user can read, with runtime and temporary folders of its own. The daemon
# refuses to start hacks as root: run as root, the script runs it as nobody (setpriv; no
# user is made, nothing is installed). It blanks the screen (xscreensaver-command
# -activate), takes a screenshot and checks that it shows the room, unblanks (the daemon
# then sends SIGTERM and destroys the window at once), and checks that the hack ended with
# status 0, printed no X error and left nothing in its runtime and temporary folders.
# The daemon's helper that started the hack is gone by the time the hack ends, so a small
# wrapper beside the copy runs it and keeps its status.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
exe=$(realpath "${1:-build/dev/app/velmora3d}")
[ -x "$exe" ] || { echo "xscreensaver-smoke: $exe not found: build the dev preset first" >&2; exit 1; }
for tool in Xvfb xscreensaver xscreensaver-command import convert compare; do
  command -v "$tool" >/dev/null ||
    { echo "xscreensaver-smoke: $tool is missing (tools/install-deps.sh, tools/install-test-tools.sh)" >&2; exit 1; }
done

fail() { echo "xscreensaver-smoke: FAILED: $*" >&2; exit 1; }

work=$(mktemp -d)
chmod 755 "$work"
xvfb_pid=""
daemon_pid=""
cleanup() {
  [ -n "$daemon_pid" ] && kill "$daemon_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  # The daemon's files belong to its user; root removes them all the same.
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/bin" "$work/home" "$work/run" "$work/tmp" "$work/status"
install -m 755 "$exe" "$work/bin/velmora3d"
cat >"$work/bin/velmora3d-status" <<'EOF'
#!/bin/sh
# The saver beside this file with the daemon's switches; its exit status goes to
# ../status/hack. The daemon's signal is passed on, and the wait repeated until the saver
# has really ended.
dir=$(dirname "$0")
"$dir/velmora3d" "$@" &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null' TERM INT HUP
while :; do
  wait "$pid"
  status=$?
  kill -0 "$pid" 2>/dev/null || break
done
echo "$status" >"$dir/../status/hack"
EOF
chmod 755 "$work/bin/velmora3d-status"
cat >"$work/home/.xscreensaver" <<EOF
mode:		one
selected:	0
timeout:	1:00:00
cycle:		0:00:00
lock:		False
splash:		False
fade:		False
unfade:		False
programs:	GL: "Velmora 3D" $work/bin/velmora3d-status -root \\n
EOF
chmod 700 "$work/run"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$work/home" "$work/run" "$work/tmp" "$work/status"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -ac -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=":$(head -n1 "$work/display")"

# The daemon's environment, which its hacks inherit.
user_env=(env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" DISPLAY="$display"
          PATH=/usr/bin:/bin SDL_AUDIODRIVER=dummy)
command_() { "${as_user[@]}" "${user_env[@]}" xscreensaver-command "$@" >/dev/null 2>&1; }
"${as_user[@]}" "${user_env[@]}" xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
daemon_pid=$!
for _ in $(seq 100); do command_ -time && break; sleep 0.1; done
command_ -time || fail "the daemon did not start: $(tail -n 20 "$work/daemon.log")"
echo "xscreensaver-smoke: $(dpkg-query -W -f='xscreensaver ${Version}' xscreensaver 2>/dev/null) on $display," \
  "run as $("${as_user[@]}" id -un)"

command_ -activate || fail "xscreensaver-command -activate failed"
# The room fills the screen with detail (not black, not the daemon's error text on black)
# and moves (the loading picture before it stands still): two screenshots half a second
# apart, each with detail, that differ.
shown="" mean="-" spread="-" moved="-" detailed_before=""
for i in $(seq 60); do
  sleep 0.5
  shot=$work/shot$((i % 2)).png
  DISPLAY=$display import -window root "$shot" 2>/dev/null || continue
  read -r mean spread < <(convert "$shot" -colorspace Gray -format '%[fx:mean] %[fx:standard_deviation]\n' info:) ||
    continue
  detailed=$(awk -v m="$mean" -v s="$spread" 'BEGIN { if (m > 0.06 && s > 0.04) print "yes" }')
  if [ -n "$detailed" ] && [ -n "$detailed_before" ]; then
    # compare's status is 1 for images that differ.
    moved=$({ compare -metric RMSE "$work/shot0.png" "$work/shot1.png" null: 2>&1 || true; } |
            sed -n 's/.*(\(.*\)).*/\1/p')
    if awk -v d="${moved:-0}" 'BEGIN { exit !(d > 0.01) }'; then
      shown=yes
      break
    fi
  fi
  detailed_before=$detailed
done
[ -n "$shown" ] || fail "the screen does not show the room (grey mean $mean, deviation $spread, change $moved): $(
  tail -n 20 "$work/daemon.log")"
echo "xscreensaver-smoke: the blanked screen shows the room (grey mean $mean, deviation $spread, change $moved)"
sleep 2

command_ -deactivate || fail "xscreensaver-command -deactivate failed"
for _ in $(seq 150); do [ -s "$work/status/hack" ] && break; sleep 0.1; done
[ -s "$work/status/hack" ] || fail "the saver did not end on unblanking"
status=$(cat "$work/status/hack")
grep -i 'X error' "$work/daemon.log" && fail "the saver printed an X error"
[ "$status" = 0 ] || fail "the saver ended with status $status: $(tail -n 20 "$work/daemon.log")"
left=$(find "$work/run" "$work/tmp" -mindepth 1)
[ -z "$left" ] || fail "the saver left files behind: $left"
echo "xscreensaver-smoke: unblanked: the saver ended with status 0, no X error, nothing left behind"
echo "xscreensaver-smoke: passed in $((SECONDS - start)) s"

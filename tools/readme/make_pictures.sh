#!/usr/bin/env bash
# Captures of the saver itself for the README, written into IMAGES_DIR:
#   room-hall.jpg       the start of the hall tour
#   room-torches.jpg    the middle of a track along a wall, the clock on
#   room-track-change.jpg  the dissolve from one track into the next
#   room-dragon.jpg     the orbit round the dragon, 12-hour clock and frame rate on
#   flight.gif          four seconds of that orbit
#   room-banners.jpg    the hall tour: banners over the arcade, the plate, the grate's light
#   room-gem-glow.jpg   the drift round the green gem
#   room-shafts.jpg     the light shafts under the grate, from the oculus rise
#
#   make_pictures.sh VELMORA3D WORK_DIR IMAGES_DIR
#
# Every picture comes from `velmora3d /t --capture` with a fixed seed (which
# picks the first tracks), time step and clock time, so a build makes the same
# pictures each time. Needs ImageMagick's convert.
set -euo pipefail

exe=$1
work=$2
images=$3

rm -rf "$work"
mkdir -p "$work/run" "$images"
chmod 700 "$work/run"

# The saver reads its settings from the registry file under XDG_CONFIG_HOME.
settings() {  # settings NAME SHOW_TIME CLOCK_24H SHOW_FPS  (2 on, 1 off)
  mkdir -p "$work/$1/velmora3d"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n' > "$work/$1/velmora3d/user.reg"
  printf '"ShowTime"=dword:%08x\n"DigClock_24H"=dword:%08x\n"ShowFPS"=dword:%08x\n"Music"=dword:00000001\n' \
    "$2" "$3" "$4" >> "$work/$1/velmora3d/user.reg"
}
# A private runtime folder: a saver window of another run must not stop this one.
capture() {  # capture SETTINGS OUT ARGS...
  local config=$work/$1 out=$work/$2
  shift 2
  XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work/run" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    "$exe" /t --capture "$out" "$@" > /dev/null
}
still() {  # still CAPTURE STEP NAME
  convert "$work/$1/$(printf 'frame_%04d.png' "$2")" -quality 86 "$images/$3"
}

settings clock24 2 2 1
settings clock12 2 1 2
settings plain 1 2 1

# Seed 28 starts with the hall tour.
capture plain hall --frames 1 --size 960x600 --seed 28
still hall 0 room-hall.jpg

# Seed 7 flies along the north wall, then into the dragon drift: every fourth
# step of 0.2 s written, the trace tells where the track changes.
capture clock24 wall --frames 360 --every 4 --dt 0.2 --size 960x600 --seed 7 --time 21:47:05 --trace "$work/wall.trace"
first=$(head -1 "$work/wall.trace" | grep -o '"track": [0-9]*,')
# (grep stops at the first line itself: under pipefail, a grep cut short by head would
# fail the script now and then.)
change=$(grep -n -m 1 -v "$first" "$work/wall.trace" | cut -d: -f1)
change=$((change - 1))
still wall $(((change / 8) * 4)) room-torches.jpg
still wall $(((change / 4 + 1) * 4)) room-track-change.jpg

# Seed 9 orbits the dragon on its hoard.
capture clock12 orbit --frames 61 --every 60 --dt 0.08 --size 960x600 --seed 9 --time 21:47:05
still orbit 60 room-dragon.jpg

# The flight: four seconds of the orbit at 12.5 frames a second, drawn at twice
# the size and shrunk (smoother edges), one palette per frame without dithering
# (dithered frames differ everywhere and would not share their unchanged pixels).
capture plain flight --frames 50 --dt 0.08 --size 800x500 --seed 9
convert -delay 8 -loop 0 "$work"/flight/frame_*.png -resize 400x250 +dither -colors 112 -layers Optimize \
  "$images/flight.gif"

# Seed 28 starts with the hall tour, seed 400 with the gem drift, seed 73 with the
# oculus rise: a frame every second of their first 16 s, one of them kept.
capture plain tour --frames 81 --every 5 --dt 0.2 --size 960x600 --seed 28
still tour 40 room-banners.jpg
capture plain gem --frames 81 --every 5 --dt 0.2 --size 960x600 --seed 400
still gem 60 room-gem-glow.jpg
capture plain shafts --frames 81 --every 5 --dt 0.2 --size 960x600 --seed 73
still shafts 80 room-shafts.jpg

ls -l "$images"/room-*.jpg "$images/flight.gif"

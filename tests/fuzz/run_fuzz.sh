#!/usr/bin/env bash
# Runs one of the fuzz targets of the sanitizer build for a given time.
#
#   tests/fuzz/run_fuzz.sh TARGET SECONDS [WORKERS] [BUILD_DIR]
#
# TARGET is xfile (the X-file reader), model (the model loader with the X-file parser,
# adjacency and partitioning), archive (the RAR 2.0 reader, walked and as a resource
# archive decoded whole), tracks (the camera-track loader and player), json (the sim
# tool's JSON reader), ogg (the Ogg reader in front of the Vorbis decoder), registry (the
# settings file's parser, with its round trip), dib (the bitmap and icon decoders), image
# (the image decoders, and a DDS's texture path on a headless device) or image_stb (the
# Windows build's image decoders). The seeds
# are the shared test vectors and the build's own media, each cut to the target's
# -max_len so that every run stays short; what the fuzzer finds goes to
# BUILD_DIR/fuzz/TARGET/corpus and is kept for the next run. WORKERS > 1 runs that many
# processes (libFuzzer's fork mode). BUILD_DIR defaults to build/asan.
set -euo pipefail
target=${1:?target: xfile, model, archive, tracks, json, ogg, registry, dib, image or image_stb} seconds=${2:?seconds} workers=${3:-1}
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${4:-$here/build/asan}
vectors=${VELMORA_VECTORS:-$here/../shared/vectors}
# seeds: folders of the vectors; media: files of the build's media and the source tree.
media=()
case $target in
  xfile) fuzzer=$build/tests/platform/dxfile/fuzz_xfile seeds="x fuzz" max_len=24576 ;;
  model) fuzzer=$build/tests/model/fuzz_model seeds="x fuzz" max_len=24576 ;;
  # Above the unpacker's 8 KiB input buffer, so that it is refilled.
  archive) fuzzer=$build/tests/media/media_extract_fuzzer seeds="rar" max_len=32768 ;;
  tracks) fuzzer=$build/tests/scene/fuzz_tracks seeds="" max_len=16384
    media=("$build/media/scene/Cam_Tracks.bin" "$vectors/fuzz/tracks_opposite_huge_speeds.bin") ;;
  json) fuzzer=$build/tests/scene/fuzz_sim_json seeds="" max_len=4096
    media=("$here"/tools/velmora3d-sim/examples/*.json) ;;
  ogg) fuzzer=$build/tests/platform/audio/fuzz_ogg seeds="" max_len=32768
    media=("$vectors"/fuzz/ogg_*.ogg "$build/media/music.ogg") ;;
  registry) fuzzer=$build/tests/platform/win32/fuzz_registry seeds="" max_len=4096
    media=("$vectors"/fuzz/*.reg "$here/tests/fuzz/seeds/user.reg") ;;
  # Bitmap files lose their 14-byte file header: the decoder reads the DIB after it.
  dib) fuzzer=$build/tests/platform/win32/fuzz_dib seeds="" max_len=16384
    media=("$vectors"/fuzz/dib_*.bin "$build"/media/bitmaps/*.ico "$build"/media/logo/logo.bmp
           "$build"/tests/platform/win32/media/saver.ico "$build"/tests/platform/win32/media/rgb24.bmp
           "$build"/tests/platform/win32/media/generated/pal8.bmp) ;;
  image | image_stb) fuzzer=$build/tests/platform/d3dx8/fuzz_$target seeds="" max_len=65536
    media=("$vectors"/fuzz/*.dds "$vectors"/fuzz/*.png "$vectors"/fuzz/jpeg_*.bin "$vectors"/fuzz/dib_*.bin
           "$build"/media/icons/*/*.png "$build"/media/interface/Digits/digit_[0-3].jpg "$build"/media/scene/*.dds
           "$build"/media/scene/flame.tga "$build"/media/logo/logo.bmp) ;;
  *) echo "unknown fuzz target '$target': xfile, model, archive, tracks, json, ogg, registry, dib, image or image_stb" >&2
    exit 2 ;;
esac
if [ ! -x "$fuzzer" ]; then
  echo "$fuzzer is not built: cmake --preset asan && cmake --build --preset asan" >&2
  exit 2
fi
if [ ! -d "$vectors" ]; then
  echo "test vectors not found at $vectors: fuzzing skipped"
  exit 77
fi
work=$build/fuzz/$target
rm -rf "$work/seeds"
mkdir -p "$work/seeds" "$work/corpus"
for dir in $seeds; do
  for f in "$vectors/$dir"/*; do
    [ -f "$f" ] || continue
    head -c "$max_len" "$f" >"$work/seeds/$dir-$(basename "$f" | tr -c 'A-Za-z0-9._\n-' _)"
  done
done
for f in "${media[@]}"; do
  [ -f "$f" ] || continue
  skip=0
  case $f in *.bmp) skip=14 ;; esac
  # tail reads all that head gives it: no broken pipe.
  head -c $((max_len + skip)) "$f" | tail -c +$((skip + 1)) >"$work/seeds/media-$(basename "$f" | tr -c 'A-Za-z0-9._\n-' _)"
done
# The GL driver behind the device keeps what it allocates until its modules go.
if [ "$target" = image ]; then
  export LSAN_OPTIONS="suppressions=$here/tests/fuzz/lsan_gl.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
parallel=()
if [ "$workers" -gt 1 ]; then parallel=(-fork="$workers"); fi
cd "$work"
exec "$fuzzer" "${parallel[@]}" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$work/corpus" "$work/seeds"

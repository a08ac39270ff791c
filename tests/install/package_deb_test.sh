#!/usr/bin/env bash
# `cpack -G DEB`: the package's metadata and contents, then an install into a scratch
# root with its own package database, and its removal leaving nothing behind.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_deb: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/out/velmora3d_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single velmora3d_*.deb in $(ls "$work/out")"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmora3d ] || fail "Package is '$(field Package)'"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] && [ "$(field Version)" = "$version" ] || fail "Version '$(field Version)', project $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
field Maintainer | grep -q '@' || fail "Maintainer has no address"
depends=$(field Depends)
# The run-time packages of what the saver links, and GL, which SDL loads by name.
needs=(libsdl2-2.0-0 libx11-6 zlib1g libjpeg62-turbo libgl1)
if objdump -p "$build/app/velmora3d" | grep -q 'NEEDED *libgtk-3'; then needs+=(libgtk-3-0); fi
for package in "${needs[@]}"; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

# The audio library inside the saver is hidden from dpkg-shlibdeps: each package it needs
# must be in Depends at least at the version that library asks for.
mkdir -p "$work/shlibs/debian"
printf 'Source: velmora3d\n\nPackage: velmora3d\nArchitecture: any\n' >"$work/shlibs/debian/control"
audio_needs=$(cd "$work/shlibs" && dpkg-shlibdeps -O -e "$build/audio/libvelmora-audio.so" 2>/dev/null) ||
  fail "dpkg-shlibdeps cannot read the audio library"
audio_needs=${audio_needs#shlibs:Depends=}
[ -n "$audio_needs" ] || fail "no packages found for the audio library"
while IFS= read -r need; do
  package=${need%% *}
  wanted=$(sed -n 's/.*(>= \(.*\))/\1/p' <<<"$need")
  given=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//' | awk -v p="$package" '$1 == p' | head -1)
  [ -n "$given" ] ||
    fail "Depends lacks $package, which the audio library inside the saver needs (name it in cmake/Packaging.cmake)"
  have=$(sed -n 's/.*(>= \(.*\))/\1/p' <<<"$given")
  if [ -n "$wanted" ] && { [ -z "$have" ] || ! dpkg --compare-versions "$have" ge "$wanted"; }; then
    fail "Depends has '$given'; the audio library inside the saver needs $need"
  fi
done < <(tr ',' '\n' <<<"$audio_needs" | sed 's/^ *//')

# Everything lies under the build's install prefix.
usr=.$(sed -n 's/^set(CPACK_PACKAGING_INSTALL_PREFIX "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ "$usr" != . ] || fail "no install prefix in CPackConfig.cmake"
contents=$(dpkg-deb -c "$deb")
for path in bin/velmora3d bin/velmora3d-media bin/velmora3d-xfile bin/velmora3d-sim \
            share/xscreensaver/config/velmora3d.xml share/applications/velmora3d.desktop \
            share/doc/velmora3d/README.md share/doc/velmora3d/copyright share/doc/velmora3d/changelog.gz \
            share/man/man6/velmora3d.6.gz share/man/man1/velmora3d-sim.1.gz \
            share/icons/hicolor/48x48/apps/velmora3d.png share/lintian/overrides/velmora3d; do
  grep -q " $usr/$path\$" <<<"$contents" || fail "the package lacks $usr/$path"
done
grep -q " $usr/libexec/xscreensaver/velmora3d -> ../../bin/velmora3d\$" <<<"$contents" ||
  fail "the package lacks the xscreensaver link"
if grep -q ' root/root ' <<<"$contents"; then :; else fail "files are not owned by root"; fi

# The changelog's latest entry is this version.
latest=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "$usr/share/doc/velmora3d/changelog.gz" | gzip -dc | head -1 |
         sed -n 's/^velmora3d (\(.*\)) .*/\1/p')
[ "$latest" = "$(field Version)" ] ||
  fail "the changelog's latest entry is '$latest', the package's version $(field Version): add an entry to packaging/changelog"

# A scratch root of its own: dpkg keeps its database and log inside it.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log"
touch "$root/var/lib/dpkg/status"
scratch_dpkg() {
  dpkg --root="$root" --log="$root/var/log/dpkg.log" --force-not-root --force-depends "$@" >"$work/dpkg.log" 2>&1 ||
    fail "dpkg $*: $(cat "$work/dpkg.log")"
}
scratch_dpkg -i "$deb"
[ -x "$root/$usr/bin/velmora3d" ] && [ -x "$root/$usr/libexec/xscreensaver/velmora3d" ] ||
  fail "the installed saver is missing from the scratch root"
scratch_dpkg -r velmora3d
left=$(find "$root" -path "$root/var" -prune -o \( -type f -o -type l \) -print)
[ -z "$left" ] || fail "removal left files behind: $left"

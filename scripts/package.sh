#!/usr/bin/env bash
# Builds the Debian package quillfen_<version>_amd64.deb into the build folder
# ($QUILLFEN_BUILD_DIR, default build/) and checks what it holds.
# With --install it then installs it with apt-get and starts it under a
# virtual display for a few seconds (this changes the machine: for CI or a
# throw-away system).
set -euo pipefail
cd "$(dirname "$0")/.."
install=0
[ "${1:-}" = --install ] && install=1

bash scripts/setup.sh
dir="${QUILLFEN_BUILD_DIR:-build}"
bash scripts/build.sh
appstreamcli validate --no-net data/org.quillfen.quillfen.metainfo.xml >/dev/null

rm -f "$dir"/quillfen_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
debs=("$dir"/quillfen_*_amd64.deb)
deb="${debs[0]}"
[ -f "$deb" ] || { echo "package: no quillfen_*_amd64.deb in $dir" >&2; exit 1; }

contents="$(dpkg-deb -c "$deb")"
for f in ./usr/bin/quillfen ./usr/share/applications/quillfen.desktop \
         ./usr/share/metainfo/org.quillfen.quillfen.metainfo.xml \
         ./usr/share/icons/hicolor/16x16/apps/quillfen.png \
         ./usr/share/icons/hicolor/32x32/apps/quillfen.png \
         ./usr/share/icons/hicolor/48x48/apps/quillfen.png; do
  grep -q " $f\$" <<<"$contents" || { echo "package: $deb lacks $f" >&2; exit 1; }
done
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libqt6widgets6 qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || { echo "package: $deb does not depend on $lib ($depends)" >&2; exit 1; }
done
echo "package: $deb"
echo "  Depends: $depends"

if [ "$install" = 1 ]; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "./$deb" >/dev/null
  # Still running after 5 s (killed by timeout, status 124): it started.
  status=0
  xvfb-run -a timeout 5 /usr/bin/quillfen || status=$?
  [ "$status" = 124 ] || { echo "package: the installed quillfen ended with status $status" >&2; exit 1; }
  echo "package: installed and started /usr/bin/quillfen"
fi

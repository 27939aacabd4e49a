#!/usr/bin/env bash
# Builds the Debian package quillfen_<version>_amd64.deb in a build folder of
# its own ($QUILLFEN_PACKAGE_DIR, default build-package/) from only what the
# package ships (a hardened Release build, no tests, no benchmarks), checks
# what it holds and runs lintian on it, failing on any error.
# With --install it then installs it with apt-get and starts it under a
# virtual display for a few seconds (this changes the machine: for CI or a
# throw-away system).
set -euo pipefail
cd "$(dirname "$0")/.."
install=0
[ "${1:-}" = --install ] && install=1

bash scripts/setup.sh
appstreamcli validate --no-net data/org.quillfen.quillfen.metainfo.xml >/dev/null
desktop-file-validate data/quillfen.desktop

dir="${QUILLFEN_PACKAGE_DIR:-build-package}"
start=$SECONDS
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_HARDEN=ON \
  -DQUILLFEN_BUILD_TESTS=OFF -DQUILLFEN_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir"
rm -f "$dir"/quillfen_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
echo "package: built in $((SECONDS - start)) s"
debs=("$dir"/quillfen_*_amd64.deb)
deb="${debs[0]}"
[ -f "$deb" ] || { echo "package: no quillfen_*_amd64.deb in $dir" >&2; exit 1; }

contents="$(dpkg-deb -c "$deb")"
expected=(./usr/bin/quillfen ./usr/libexec/quillfen/quillfen-window ./usr/share/applications/quillfen.desktop
          ./usr/share/metainfo/org.quillfen.quillfen.metainfo.xml
          ./usr/share/man/man1/quillfen.1.gz
          ./usr/share/doc/quillfen/copyright ./usr/share/doc/quillfen/changelog.gz
          ./usr/share/icons/hicolor/scalable/apps/quillfen.svg)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/quillfen.png")
done
for f in "${expected[@]}"; do
  grep -q " $f\$" <<<"$contents" || { echo "package: $deb lacks $f" >&2; exit 1; }
done
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libqt6widgets6 libgit2 qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || { echo "package: $deb does not depend on $lib ($depends)" >&2; exit 1; }
done
echo "package: $deb"
echo "  Depends: $depends"
echo "  Recommends: $(dpkg-deb -f "$deb" Recommends)"

# Lintian's verdict, in full: errors fail the package, and so does a missing
# manual page (a warning only). Informational tags are shown too.
report="$(lintian --display-info "$deb" 2>&1)" || true
echo "package: lintian says:"
echo "${report:-  (nothing)}"
if grep -qE '^E: |no-manual-page' <<<"$report"; then
  echo "package: lintian finds errors in $deb" >&2
  exit 1
fi

if [ "$install" = 1 ]; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "./$deb" >/dev/null
  # Answers without a display, as a launcher or a user at a console would ask it.
  expected="quillfen $(sed -n 's/^project(quillfen VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
  version="$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/quillfen --version)"
  [ "$version" = "$expected" ] || { echo "package: quillfen --version said: $version" >&2; exit 1; }
  # Still running after 5 s (killed by timeout, status 124): it started.
  status=0
  xvfb-run -a timeout 5 /usr/bin/quillfen || status=$?
  [ "$status" = 124 ] || { echo "package: the installed quillfen ended with status $status" >&2; exit 1; }
  echo "package: installed and started /usr/bin/quillfen"
  # The command line answers without a display, and loads no window toolkit.
  listed="$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/quillfen --list --masks '*.deb' "$dir")"
  grep -q "$(basename "$deb")" <<<"$listed" || { echo "package: quillfen --list did not find $deb" >&2; exit 1; }
  echo "package: the installed quillfen --list works without a display"
fi

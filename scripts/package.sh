#!/usr/bin/env bash
# Builds the Debian package (Release, in build-package/), checks it with
# lintian, appstreamcli and desktop-file-validate, and install-tests it: the
# package is unpacked into a temporary root, tarnwell-cli runs from there, and
# the desktop entry's Exec line starts the station on a private Xvfb from a
# directory without VELK.INI, with HOME and XDG_CONFIG_HOME in temporary
# directories; a SIGTERM must close it with its settings saved in the per-user
# directory.
#
#   scripts/package.sh            one line per phase
#   VERBOSE=1 scripts/package.sh  with the build's and the checkers' output
#   SCREENSHOT=FILE.png scripts/package.sh   also keeps a picture of the station
#
# Lintian errors fail the run; its warnings are listed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/phase.sh

./scripts/install-deps.sh

build=${TARNWELL_PACKAGE_BUILD:-build-package}
verbose=${VERBOSE:-0}
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwell-package.XXXXXX")
xvfb_pid=""
station_pid=""
cleanup() {
  [ -n "$station_pid" ] && kill -KILL "$station_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "== Package FAILED: $*" >&2; exit 1; }
# Build: Debian's hardening flags, as a Debian build would use them, with
# immediate binding so the relocations can be read-only.
export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+bindnow}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
rm -f "$build"/tarnwell_*.deb
phase "Configuring $build (Release, Debian's hardening flags)" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTARNWELL_BUILD_TESTS=OFF -DTARNWELL_BUILD_BENCH=OFF -DTARNWELL_SANITIZE=OFF -DTARNWELL_TSAN=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" "${launcher[@]}"
phase "Building the package" cmake --build "$build" -j "$(nproc)" --target package
debs=("$build"/tarnwell_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one tarnwell_*.deb in $build"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "tarnwell_${version}_${arch}.deb" ] || fail "$deb is not named tarnwell_${version}_${arch}.deb"
echo "== Built $deb ($(du -k "$deb" | cut -f1) KiB; Depends: $(dpkg-deb -f "$deb" Depends))"

# Lintian: errors fail, warnings are shown.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
errors=$(grep -c '^E: ' "$work/lintian.log" || true)
warnings=$(grep -c '^W: ' "$work/lintian.log" || true)
echo "== Lintian: $errors errors, $warnings warnings"
grep -E '^(E|W): ' "$work/lintian.log" | sed 's/^/     /' || true
[ "$verbose" = 1 ] && cat "$work/lintian.log"
[ "$errors" -eq 0 ] || fail "lintian reports errors"

# The unpacked package: metadata, desktop entry, man pages.
dest="$work/root"
dpkg-deb -x "$deb" "$dest"
metainfo=("$dest"/usr/share/metainfo/*.metainfo.xml)
desktop="$dest/usr/share/applications/tarnwell.desktop"
for f in "${metainfo[0]}" "$desktop" "$dest/usr/share/icons/hicolor/scalable/apps/tarnwell.svg" \
         "$dest/usr/share/man/man1/tarnwell.1.gz" "$dest/usr/share/man/man1/tarnwell-cli.1.gz" \
         "$dest/usr/share/doc/tarnwell/manual.html" "$dest/usr/bin/tarnwell" "$dest/usr/bin/tarnwell-cli"; do
  [ -f "$f" ] || fail "the package lacks ${f#"$dest"}"
done
quietly appstreamcli validate --no-net "${metainfo[0]}" || fail "appstreamcli validate"
quietly desktop-file-validate "$desktop" || fail "desktop-file-validate"
for page in "$dest"/usr/share/man/man1/*.1.gz; do
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>"$work/man.log" >/dev/null ||
    { cat "$work/man.log" >&2; fail "man $(basename "$page")"; }
  [ -s "$work/man.log" ] && { cat "$work/man.log" >&2; fail "groff warns about $(basename "$page")"; }
done
commands=$("$dest/usr/bin/tarnwell-cli" --help | sed -n '/^commands:$/,/^$/p' | awk '/^  [a-z]/ { print $1 }')
for command in $commands; do
  zcat "$dest/usr/share/man/man1/tarnwell-cli.1.gz" | grep -qx "\.SS $command" ||
    fail "tarnwell-cli(1) has no section for '$command'"
done
echo "== Metadata, desktop entry and man pages valid ($(echo $commands | wc -w) commands in tarnwell-cli(1))"

# Install test: the programs as installed, run from the unpacked root.
bin="$dest/usr/bin"
out=$("$bin/tarnwell-cli" --version) || fail "tarnwell-cli --version"
[ "$out" = "tarnwell-cli $version" ] || fail "tarnwell-cli --version says '$out', the package is $version"
"$bin/tarnwell-cli" sim --stdout --duration 2 >"$work/sim.nmea" 2>"$work/sim.err" ||
  { cat "$work/sim.err" >&2; fail "tarnwell-cli sim --stdout --duration 2"; }
grep -q '^\$GPGGA,' "$work/sim.nmea" && grep -q '^\$GPRMC,' "$work/sim.nmea" ||
  fail "tarnwell-cli sim printed no NMEA sentences"

exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -n 1)
# Field codes (%f, %U ...) stand for files the menu passes; there are none here.
read -r -a exec_words <<<"$(printf '%s' "$exec_line" | sed 's/ *%[a-zA-Z]//g')"
program=$(PATH="$bin" command -v "${exec_words[0]}") || fail "Exec=$exec_line is not in the package's bin"
[ "$program" = "$bin/${exec_words[0]}" ] || fail "Exec=$exec_line resolves outside the package: $program"

mkdir -p "$work/start" "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
display=":$(cat "$work/display")"

(
  cd "$work/start"
  exec env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" HOME="$work/home" \
    XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" "$program" "${exec_words[@]:1}"
) >"$work/station.log" 2>&1 &
station_pid=$!
sleep "${TARNWELL_PACKAGE_RUN_SECONDS:-4}"
kill -0 "$station_pid" 2>/dev/null || { cat "$work/station.log" >&2; station_pid=""; fail "the station ended early"; }
if [ -n "${SCREENSHOT:-}" ]; then
  DISPLAY="$display" import -window root "$SCREENSHOT" || fail "screenshot"
fi
kill -TERM "$station_pid"
status=""
for _ in $(seq 300); do
  if ! kill -0 "$station_pid" 2>/dev/null; then
    set +e; wait "$station_pid"; status=$?; set -e
    break
  fi
  sleep 0.1
done
[ -n "$status" ] || { cat "$work/station.log" >&2; fail "the station did not close within 30 s of SIGTERM"; }
station_pid=""
[ "$status" -eq 0 ] || { cat "$work/station.log" >&2; fail "the station closed with status $status"; }
[ -f "$work/config/tarnwell/VELK.INI" ] || fail "no VELK.INI in \$XDG_CONFIG_HOME/tarnwell after the station closed"
[ -z "$(ls -A "$work/start")" ] || fail "the station wrote into its start directory: $(ls -A "$work/start")"
[ "$verbose" = 1 ] && cat "$work/station.log"
echo "== Install test passed (tarnwell-cli $version; sim NMEA; Exec=$exec_line on Xvfb $display, closed by SIGTERM, settings in \$XDG_CONFIG_HOME/tarnwell)"

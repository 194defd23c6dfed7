#!/usr/bin/env bash
# Checks the Debian package that `cmake --build BUILD --target package` made: exactly the files
# it should hold, a valid desktop entry, no lintian errors or warnings, and programs that run
# from a scratch root, print the package's version, and have a manual page that names every
# option, command and parameter their --help shows.
# Usage: scripts/check-package.sh BUILD
set -euo pipefail
build=${1:?usage: $0 BUILD}

fail() {
  echo "check-package: FAILED: $*" >&2
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/bldcfg_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb is not version $version"

programs=(bldcfg bldcfg-cli bldcfg-sim)
expected=(
  /usr/share/applications/bldcfg.desktop
  /usr/share/icons/hicolor/scalable/apps/bldcfg.svg
  /usr/share/doc/bldcfg/README
  /usr/share/doc/bldcfg/copyright
  /usr/share/doc/bldcfg/changelog.gz
)
for program in "${programs[@]}"; do
  expected+=("/usr/bin/$program" "/usr/share/man/man1/$program.1.gz")
done
if ! diff -u --label expected --label "$deb" <(printf '%s\n' "${expected[@]}" | sort) \
    <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort); then
  fail "the package's files differ from the expected list (- missing, + unexpected)"
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

desktop-file-validate "$root/usr/share/applications/bldcfg.desktop" || fail "desktop-file-validate"

lintian --fail-on error,warning "$deb" || fail "lintian"

# As on a terminal without a display.
for program in "${programs[@]}"; do
  printed=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version) ||
    fail "$program --version exits with $?"
  [ "$printed" = "$program $version" ] || fail "$program --version prints '$printed'"

  help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --help)
  page=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/$program.1.gz")
  # Options anywhere, and the commands and parameter names that start an indented line.
  for word in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help"; grep -oE '^  [a-z][a-z0-9-]*' <<<"$help"); do
    grep -qE "(^|[^a-z0-9-])$word([^a-z0-9-]|\$)" <<<"$page" || fail "man $program does not name $word"
  done
done

echo "check-package: $deb is fine"

#!/usr/bin/env bash
# Checks the Debian package that `cmake --build BUILD --target package` made: exactly the files
# it should hold, a valid desktop entry, no lintian errors, warnings or hardening tags, and programs that run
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
  /usr/share/bash-completion/completions/bldcfg-cli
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
# The hardening tags are only informational; a program built without the flags still fails here.
hardening=$(lintian --display-info "$deb" 2>/dev/null | grep -E ' hardening-' || true)
[ -z "$hardening" ] || fail "lintian: $hardening"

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

# The completion as bash runs it on Tab: the words so far, the last one being completed.
completions() {
  PATH=$root/usr/bin:$PATH bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _bldcfg_cli; printf "%s\n" "${COMPREPLY[@]}"' _ "$root/usr/share/bash-completion/completions/bldcfg-cli" "$@"
}
expect_completion() {  # the words, then what one of the candidates must be
  local want=${*: -1}
  completions "${@:1:$#-1}" | grep -qx -- "$want" || fail "completion of '${*:1:$#-1}' does not offer '$want'"
}
expect_completion bldcfg-cli re read
expect_completion bldcfg-cli --port ttyS0 get speed-l speed-limit
expect_completion bldcfg-cli set speed-l speed-limit=
expect_completion bldcfg-cli monitor --c --csv
expect_completion bldcfg-cli --baud 1152 115200
expect_completion bldcfg-cli upload --s --save-eeprom
expect_completion bldcfg-cli help mon monitor
[ "$(completions bldcfg-cli read --ra)" = --raw ] || fail "completion of 'read --ra' is not just --raw"
[ -z "$(completions bldcfg-cli set --verify --c)" ] || fail "completion offers another command's --csv to set"

echo "check-package: $deb is fine"

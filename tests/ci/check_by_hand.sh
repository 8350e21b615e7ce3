#!/usr/bin/env bash
# Test programs run by hand, without the folders CTest gives them, leave the user's configuration and data as
# they were and remove the temporary folders they made: both with XDG_CONFIG_HOME and XDG_DATA_HOME unset
# (the defaults under HOME) and with both naming folders of the user's own.
# Layer: tests.
# Usage: check_by_hand.sh PROGRAM GTEST_FILTER [PROGRAM GTEST_FILTER ...]
set -euo pipefail
(($# > 0 && $# % 2 == 0)) || { echo "usage: $0 PROGRAM GTEST_FILTER [PROGRAM GTEST_FILTER ...]" >&2; exit 2; }
home=$(mktemp -d "${TMPDIR:-/tmp}/kelmore-byhand-XXXXXX")
trap 'rm -rf "$home"' EXIT
fail() {
  echo "by-hand test: $*" >&2
  exit 1
}

# The user's own files, in the default folders and in the ones a desktop may name instead.
for dirs in ".config .local/share" "desktop/config desktop/data"; do
  read -r config data <<<"$dirs"
  mkdir -p "$home/$config/kelmore" "$home/$data/kelmore"
  printf '"the user'\''s own settings"\r\n' >"$home/$config/kelmore/Config.dat"
  printf 'COM1=/dev/ttyUSB0\n' >"$home/$config/kelmore/ports.map"
  printf 'Sub Start()\r\nEnd Sub\r\n' >"$home/$data/kelmore/TMP.tvr"
done
mkdir -p "$home/tmp"
mkdir -m 700 "$home/runtime"  # Qt's own, which it would otherwise make in the temporary folder
listing() { (cd "$home" && find .config .local desktop -exec sh -c 'printf "%s " "$1"; [ -f "$1" ] && sha256sum <"$1" || echo' _ {} \; | sort); }
before=$(listing)

run() {
  local program=$1 filter=$2 how=$3
  shift 3
  env "$@" HOME="$home" TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
    "$program" --gtest_filter="$filter" >"$home/run.log" 2>&1 || fail "$program ($how) failed: $(cat "$home/run.log")"
  grep -q '\[  PASSED  \] 1 test' "$home/run.log" || fail "no test ran ($how): $(cat "$home/run.log")"
  local after
  after=$(listing)
  [ "$before" = "$after" ] || fail "$(basename "$program") ($how) changed the user's folders:
before:
$before
after:
$after"
  local left
  left=$(ls -A "$home/tmp")
  [ -z "$left" ] || fail "$(basename "$program") ($how) left in the temporary folder: $left"
}

while (($# > 0)); do
  run "$1" "$2" "folders unset" -u KELMORE_TEST_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME
  run "$1" "$2" "folders set" -u KELMORE_TEST_HOME XDG_CONFIG_HOME="$home/desktop/config" XDG_DATA_HOME="$home/desktop/data"
  shift 2
done

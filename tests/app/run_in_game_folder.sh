#!/usr/bin/env bash
# Runs the game program in a copy of the demo game folder, with stale logs and a debug
# switch, and checks what it leaves there.
set -euo pipefail
program=$1
folder=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$folder"/. "$work"/
printf 'EXIT LOG:\nold run\n' >"$work/exit.log"
printf 'LAUNCH LOG:\nold run\n' >"$work/launch.log"
echo 3 >"$work/debug.txt"
out=$(cd "$work" && "$program" </dev/null)
echo "$out"
[ "$(cat "$work/launch.log")" = "LAUNCH LOG:" ] || { echo "launch.log not truncated"; exit 1; }
[ "$(cat "$work/exit.log")" = "EXIT LOG:" ] || { echo "exit.log not truncated"; exit 1; }
case "$out" in *"(debug 3)"*) ;; *) echo "debug switch not read"; exit 1 ;; esac
for d in menu_graphics other_graphics scene_graphics land_graphics building_graphics building_desc \
  music_tracks save_game missions; do
  [ -d "$work/$d" ] || { echo "missing folder $d"; exit 1; }
done
echo "game folder run: ok"

#!/usr/bin/env bash
# With no display at all and no video driver asked for, the game and the setup program
# say so on standard error and exit with a non-zero status, touching nothing in their
# folder. Usage: programs_without_display.sh PROGRAM... Every run is bounded.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for program in "$@"; do
  name=$(basename "$program")
  folder="$work/$name"
  mkdir "$folder"
  printf '[SCREEN_SIZE] 1024 768 32\n[END]\n' >"$folder/options.inf"
  cp -r "$folder" "$work/$name.before"
  status=0
  (cd "$folder" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u QT_QPA_PLATFORM \
    timeout -s KILL 60 "$program" </dev/null >"$work/$name.out" 2>"$work/$name.err") || status=$?
  if [ "$status" -eq 0 ] || [ "$status" -eq 137 ]; then
    echo "$name: exited with $status without a display"
    cat "$work/$name.out" "$work/$name.err"
    exit 1
  fi
  if ! grep -q "^$name: no display" "$work/$name.err"; then
    echo "$name: no message on stderr:"
    cat "$work/$name.err"
    exit 1
  fi
  diff -r "$work/$name.before" "$folder" || { echo "$name: changed its folder"; exit 1; }
done
echo "programs without a display: ok"

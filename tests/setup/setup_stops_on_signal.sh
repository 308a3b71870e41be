#!/usr/bin/env bash
# The setup program, its dialog open on Qt's offscreen platform, ends on SIGTERM as any
# dialog program does, and leaves "options.inf" as it was. Every wait is bounded.
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[SCREEN_SIZE] 1024 768 32\r\n[DITHER] 0\r\n[MUSIC_VOLUME] -5000\r\n[END]\r\n' >"$work/options.inf"
cp "$work/options.inf" "$work/before"
export QT_QPA_PLATFORM=offscreen SDL_VIDEODRIVER=offscreen

(cd "$work" && exec "$program" </dev/null >"$work/out.txt" 2>&1) &
pid=$!
# The display listing has started SDL's video once the GL driver is loaded (it asks the
# driver for the adapter's name); a signal from then on reaches whatever SDL left in place.
ready=0
for _ in $(seq 1 300); do
  if grep -qE '_dri\.so|libgallium|libEGL_mesa' "/proc/$pid/maps" 2>/dev/null; then
    ready=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ "$ready" -ne 1 ]; then
  echo "the setup program never listed the display modes"
  kill -KILL "$pid" 2>/dev/null || true
  cat "$work/out.txt"
  exit 1
fi
sleep 0.5
kill -TERM "$pid"
# A generous guard only: the program ends at once or never.
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the setup program is still running after SIGTERM"
  kill -KILL "$pid" 2>/dev/null || true
  exit 1
fi
status=0
wait "$pid" || status=$?
[ "$status" -eq 143 ] || { echo "expected the end by SIGTERM (143), got $status"; cat "$work/out.txt"; exit 1; }
cmp "$work/before" "$work/options.inf" || { echo "options.inf changed"; exit 1; }
[ ! -e "$work/options.inf.tmp" ] || { echo "a temporary file was left"; exit 1; }
echo "setup ends on SIGTERM: ok"

#!/usr/bin/env bash
# Runs the game program in a copy of the demo game folder, offscreen and without a sound
# card: it starts, runs a few seconds, and on SIGTERM (a close of the window) shuts down in
# order. Checks its exit code and the checkpoint lines of both logs. Every wait is bounded.
set -euo pipefail
program=$1
folder=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$folder"/. "$work"/
printf 'EXIT LOG:\nold run\n' >"$work/exit.log"
printf 'LAUNCH LOG:\nold run\n' >"$work/launch.log"
# fontconfig keeps its configuration cache for the life of the process.
printf 'leak:libfontconfig\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export SDL_VIDEODRIVER=offscreen
# The sound libraries' own diagnostics are asked for with this variable only.
unset ALSOFT_LOGLEVEL

(cd "$work" && exec timeout -s KILL 60 "$program" </dev/null >"$work/out.txt" 2>&1) &
pid=$!
# Wait until start-up is through (bounded), then long enough for the 4-second intro to
# play to its end and for frames of the title screen to run.
for _ in $(seq 1 100); do
  grep -q "Direct Input ok" "$work/launch.log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
sleep 6
kill -TERM "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "program exited with $status"
  cat "$work/out.txt"
  exit 1
fi

# Without a sound card (as in CI) the game logs its one line about it; the sound libraries'
# own error lines stay out of the terminal.
if grep -E '^(ALSA lib|AL lib)' "$work/out.txt"; then
  echo "the sound libraries' diagnostics reached the terminal"
  exit 1
fi

# Checks that the file holds the given lines in this order (other lines may come between).
in_order() {
  local file=$1
  shift
  local line=1 want
  local total
  total=$(wc -l <"$file")
  for want in "$@"; do
    local found=0
    while [ "$line" -le "$total" ]; do
      local text
      text=$(sed -n "${line}p" "$file")
      line=$((line + 1))
      if [ "$text" = "$want" ]; then
        found=1
        break
      fi
    done
    if [ "$found" -ne 1 ]; then
      echo "$file: missing \"$want\" (in order); it holds:"
      cat "$file"
      exit 1
    fi
  done
}

[ "$(head -n 1 "$work/launch.log")" = "LAUNCH LOG:" ] || { echo "launch.log not started afresh"; exit 1; }
[ "$(head -n 1 "$work/exit.log")" = "EXIT LOG:" ] || { echo "exit.log not started afresh"; exit 1; }
if grep -q "old run" "$work/launch.log" "$work/exit.log"; then echo "stale log lines kept"; exit 1; fi

in_order "$work/launch.log" "LAUNCH LOG:" "Register the windows class - OK" "Render window created" \
  "Entering creation of Direct3D Object ..." "Direct3D object created - OK" \
  "List od Direct3D adapters created." "SoundManager created." "Sound initialized" \
  "Notify thread created" "Data types loaded - OK" "buildings.inf loaded - OK" "Messages Loaded - OK" "OneTimeSceneInit OK" "Buffers created - OK" \
  "Advisors/Characters Graphics loaded - OK" "Entering RestoreDeviceObjects" \
  "Exiting RestoreDeviceObjects" "3DEnvironment Initialized" "Font Invalidate ok" \
  "Entering RestoreDeviceObjects" "Exiting RestoreDeviceObjects" "Direct Input ok"

in_order "$work/exit.log" "EXIT LOG:" "Initialize3DEnvironment - entering" "D3DDevice created" \
  "InitDeviceObjects ok" "RestoreDeviceObjects ok" "WM_CLOSE " "Entering Cleanup3DEnvironment" \
  "->Entering InvalidateDeviceObjects" "->Entering DeleteDeviceObjects" "Entering DeleteDeviceObjects" \
  "fonts deleted" "CP12" "ptr deleted" "Exiting DeleteDeviceObjects" "D3D deleted" \
  "Entering FinalCleanup" "Save menu OK" "Map deleted OK" "0." "polozaj_na_mapi deleted OK" "Deleted" \
  "27." "info_text deleted OK" "Deleted" "Objects deleted OK" "Final cleanup OK " "Clean up 3D Env " \
  "Stop and reset Str. Sound " "Free Direct Input " "WM_DESTROY: " "Streaming sound deleted" \
  "Sound manager deleted " "Destroy Window " "PostQuitMessage"
# The demo folder's building types load without a box.
if grep -q "Error loading objects data\|Error: End Of File" "$work/out.txt"; then cat "$work/out.txt"; exit 1; fi
if [ "$(grep -c "^WM_CLOSE" "$work/exit.log")" -ne 1 ]; then echo "shutdown ran more than once"; exit 1; fi

# The shutdown writes "options.inf" back: the same options, and the screen size of the mode
# in use (the offscreen driver offers only its desktop mode).
grep -q '^\[SCREEN_SIZE\] [0-9]* [0-9]* \(16\|32\)$' "$work/options.inf" || { echo "options.inf: no screen size"; exit 1; }
if ! diff <(grep -v SCREEN_SIZE "$folder/options.inf") <(grep -v SCREEN_SIZE "$work/options.inf"); then
  echo "options.inf not written back as read"
  exit 1
fi
echo "game folder run: ok"

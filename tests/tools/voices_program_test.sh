#!/usr/bin/env bash
# brinemoor-voices with a stand-in speaker: every line that can be spoken becomes
# "<message>.wav" in the sounds folder; the words reach the speaker through a file, never
# among its arguments; a line the speaker fails on leaves no file; names that would leave
# the folder are never spoken; nothing else is left behind. Without a speaker that runs,
# no line is spoken and the build goes on.
#   voices_program_test.sh <brinemoor-voices>
set -euo pipefail
voices=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sounds"

fail() {
  echo "FAIL: $*"
  exit 1
}

# The stand-in records its arguments and the words it was given, writes a wave header to
# its -w file, and fails (after starting the file) on a line that says "stammer".
cat >"$work/speaker" <<'EOF'
#!/usr/bin/env bash
printf '%s\n' "$*" >>"$(dirname "$0")/arguments"
out="" words=""
while [ $# -gt 0 ]; do
  case "$1" in
    -w) out=$2; shift ;;
    -f) words=$(cat "$2"); shift ;;
  esac
  shift
done
printf '%s\n' "$words" >>"$(dirname "$0")/words"
printf 'RIFF' >"$out"
case "$words" in *stammer*) exit 3 ;; esac
exit 0
EOF
chmod +x "$work/speaker"

cat >"$work/script.txt" <<'EOF'
[MESSAGE] greeting [PERSON] Maren [TXT] Hello, [PLAYER] [NL] welcome down $(touch pwned) [TXT_END]
[MESSAGE] broken [TXT] I stammer [TXT_END]
[MESSAGE] ../outside [TXT] out of the folder [TXT_END]
[MESSAGE] -o [TXT] an option [TXT_END]
[MESSAGE] farewell [TXT] Goodbye [TXT_END]
[END]
EOF

output=$("$voices" "$work/script.txt" "$work/sounds" "$work/speaker") || fail "exit status $?"
[ "$output" = "brinemoor-voices: 2 of 3 lines spoken" ] || fail "summary: $output"
[ "$(cd "$work/sounds" && ls | sort | tr '\n' ' ')" = "farewell.wav greeting.wav " ] ||
  fail "sounds folder holds: $(ls "$work/sounds")"
[ "$(cat "$work/sounds/greeting.wav")" = "RIFF" ] || fail "greeting.wav not the speaker's file"
[ ! -e "$work/outside.wav" ] && [ ! -e "$work/pwned" ] && [ ! -e "$work/sounds/pwned" ] ||
  fail "a file outside the lines was made"
# The words as the speaker read them, from its file; never an argument.
[ "$(sed -n 1p "$work/words")" = 'Hello, welcome down $(touch pwned)' ] || fail "words: $(sed -n 1p "$work/words")"
if grep -q -e "Hello" -e "Goodbye" "$work/arguments"; then fail "words among the arguments"; fi
grep -q -- "-w $work/sounds/greeting.wav" "$work/arguments" || fail "arguments: $(cat "$work/arguments")"

# A speaker that cannot be run: nothing spoken, nothing made, and no failure.
rm -rf "$work/sounds" && mkdir "$work/sounds"
output=$("$voices" "$work/script.txt" "$work/sounds" "$work/no-such-speaker" 2>/dev/null) || fail "exit status $?"
[ "$output" = "brinemoor-voices: 0 of 3 lines spoken" ] || fail "summary without a speaker: $output"
[ -z "$(ls "$work/sounds")" ] || fail "files without a speaker: $(ls "$work/sounds")"

# Called wrongly it says how to call it.
if "$voices" "$work/script.txt" 2>/dev/null; then fail "ran without its arguments"; fi
echo "ok"

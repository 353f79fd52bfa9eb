#!/usr/bin/env bash
# The font check (tools/assets/lib/font.py check) on the committed assets and sources, then on
# small fixtures: a font cut without a letter an answer needs, one without the digits a "%d"
# label needs, and a label whose text it cannot tell; each must fail naming what is wrong.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
font=$root/tools/assets/lib/font.py
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0
expect() {  # expect WHAT STATUS PATTERN -- COMMAND...
  local what=$1 want=$2 pattern=$3
  shift 4
  local out status
  out=$("$@" 2>&1)
  status=$?
  if [ "$status" -eq "$want" ] && grep -qE -- "$pattern" <<<"$out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what (exit $status, wanted $want and /$pattern/):"
    echo "$out" | tail -5
  fi
}

expect "the shipped font covers the game's labels and answers" 0 ", 0 missing" -- \
  /usr/bin/python3 "$font" check "$root/assets" "$root/game" "$root/host"

# A fixture: one list, one label source.
mkdir -p "$tmp/assets" "$tmp/src"
cat >"$tmp/assets/Animal.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>ANIMAL_1</key><string>CAT</string><key>ANIMAL_2</key><string>QUAIL</string></dict></plist>
PLIST
cat >"$tmp/src/screen.cpp" <<'CPP'
void f() { addLabel(engine::stringFormat("%d", coins), 40, at, 3, white); }
void g() { Label::createWithTTF("OK", "arial.ttf", 30); }
CPP
cut() { pyftsubset /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf --text="$1" \
  --output-file="$tmp/assets/arial.ttf" 2>/dev/null; }
cut "ABCDEFGHIJKLMNOPRSTUVWXYZ-0123456789"
expect "an answer's letter the font lacks is named" 1 "no glyph for 'Q' \(the answer QUAIL\)" -- \
  /usr/bin/python3 "$font" check "$tmp/assets" "$tmp/src"
cut "ABCDEFGHIJKLMNOPQRSTUVWXYZ-"
expect "a number label's digits are needed" 1 "no glyph for '0' \(.*screen.cpp:1 \(%d\)\)" -- \
  /usr/bin/python3 "$font" check "$tmp/assets" "$tmp/src"
cut "ABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789"
echo 'void h() { label->setString(describe(x)); }' >>"$tmp/src/screen.cpp"
expect "a label whose text cannot be told stops the check" 1 "screen.cpp:3: cannot tell" -- \
  /usr/bin/python3 "$font" check "$tmp/assets" "$tmp/src"

echo "font check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Runs tools/packcheck on the committed assets and on broken copies of a small
# valid fixture, checking its exit code and the line it prints for each fault.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
packcheck="$root/tools/packcheck"
fixture="$here/fixtures/valid"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0

# set_answer FILE KEY VALUE: rewrites one <string> of a level list in place.
set_answer() {
  python3 - "$1" "$2" "$3" <<'EOF'
import plistlib, sys
path, key, value = sys.argv[1:]
with open(path, "rb") as f:
    d = plistlib.load(f)
d[key] = value
with open(path, "wb") as f:
    plistlib.dump(d, f, sort_keys=False)
EOF
}

# rename_key FILE OLD NEW: moves one entry of a level list to another key.
rename_key() {
  python3 - "$1" "$2" "$3" <<'EOF'
import plistlib, sys
path, old, new = sys.argv[1:]
with open(path, "rb") as f:
    d = plistlib.load(f)
d = {(new if k == old else k): v for k, v in d.items()}
with open(path, "wb") as f:
    plistlib.dump(d, f, sort_keys=False)
EOF
}

# flip_byte FILE OFFSET: corrupts one byte so the chunk CRC no longer matches.
flip_byte() {
  python3 - "$1" "$2" <<'EOF'
import sys
path, offset = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, "rb").read())
data[offset] ^= 0xFF
open(path, "wb").write(bytes(data))
EOF
}

# check NAME EXPECTED_EXIT PATTERN SETUP: copies the fixture, runs SETUP in it,
# then expects packcheck's exit code and a line matching PATTERN (an extended
# regex; empty means no "error:" line at all).
check() {
  local name=$1 want_rc=$2 pattern=$3 setup=$4
  local dir="$tmp/$name"
  cp -r "$fixture" "$dir"
  (cd "$dir" && eval "$setup")
  local output rc
  output=$("$packcheck" "$dir" 2>&1)
  rc=$?
  local ok=1
  [ "$rc" -eq "$want_rc" ] || ok=0
  if [ -n "$pattern" ]; then
    grep -Eq -- "$pattern" <<<"$output" || ok=0
  else
    ! grep -q '^error:' <<<"$output" || ok=0
  fi
  if [ "$ok" -eq 1 ]; then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name (exit $rc, want $want_rc; expected /$pattern/)"
    sed 's/^/     | /' <<<"$output"
  fi
}

#     name                   exit  expected line                                              setup
check valid_fixture          0     ''                                                         ':'
check key_gap                1     '^error: Animal.plist: ANIMAL_2 is missing'                'rename_key Animal.plist ANIMAL_2 ANIMAL_3; mv Animal_2.png Animal_3.png'
check wrong_key_prefix       1     "^error: Fruit.plist: key 'ANIMAL_2' is not FRUIT_<number>" 'rename_key Fruit.plist FRUIT_2 ANIMAL_2'
check key_from_zero          1     "^error: Bird.plist: key 'BIRD_0' is not BIRD_<number>"    'rename_key Bird.plist BIRD_1 BIRD_0'
check lowercase_answer       1     "^error: Vehicle.plist: VEHICLE_1 answer 'bus' is not"      'set_answer Vehicle.plist VEHICLE_1 bus'
check answer_with_space      1     "^error: Vehicle.plist: VEHICLE_2 answer 'FIRE TRUCK'"      'set_answer Vehicle.plist VEHICLE_2 "FIRE TRUCK"'
check answer_too_long        1     "^error: Animal.plist: ANIMAL_2 answer 'ABCDEFGHIJKLMNO'"   'set_answer Animal.plist ANIMAL_2 ABCDEFGHIJKLMNO'
check answer_fourteen_ok     0     ''                                                         'set_answer Animal.plist ANIMAL_2 ABCDEFGHIJKLMN'
check empty_answer           1     "^error: Fruit.plist: FRUIT_1 answer '' is not"             'set_answer Fruit.plist FRUIT_1 ""'
check duplicate_answer       1     '^error: Bird.plist: BIRD_2 answer OWL repeats BIRD_1'     'set_answer Bird.plist BIRD_2 OWL'
check anagram_only_warns     0     '^warning: Fruit.plist: answers LEMON, MELON are anagrams'  'set_answer Fruit.plist FRUIT_1 LEMON; set_answer Fruit.plist FRUIT_2 MELON'
check missing_picture        1     '^error: Vegetable_2.png: missing \(picture of VEGETABLE_2\)' 'rm Vegetable_2.png'
check png_bad_crc            1     '^error: Animal_1.png: has a damaged IDAT chunk'           'flip_byte Animal_1.png 45'
check png_truncated          1     '^error: Bird_2.png: is truncated'                         'head -c 40 Bird_2.png > t && mv t Bird_2.png'
check png_not_png            1     '^error: Fruit_2.png: is not a PNG'                        'echo hello > Fruit_2.png'
check missing_list           1     '^error: Vehicle.plist: missing'                           'rm Vehicle.plist'
check list_does_not_parse    1     '^error: Animal.plist: does not parse'                     'echo "<plist><dict><key>" > Animal.plist'
check list_not_a_dict        1     '^error: Bird.plist: root is not a dictionary'             'python3 -c "import plistlib; plistlib.dump([\"OWL\"], open(\"Bird.plist\", \"wb\"))"'
check empty_list             1     '^error: Fruit.plist: has no levels'                       'python3 -c "import plistlib; plistlib.dump({}, open(\"Fruit.plist\", \"wb\"))"'

# The committed game assets must pass as they are.
output=$("$packcheck" "$root/assets" 2>&1)
rc=$?
if [ "$rc" -eq 0 ] && ! grep -q '^error:' <<<"$output"; then
  passed=$((passed + 1))
  echo "ok   committed_assets"
else
  failed=$((failed + 1))
  echo "FAIL committed_assets (exit $rc)"
  sed 's/^/     | /' <<<"$output"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

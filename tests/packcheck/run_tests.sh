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

# picture ARGS: alters a fixture picture (tests/packcheck/pictures.py, Debian's
# python3 with python3-pil).
picture() { /usr/bin/python3 "$here/pictures.py" "$@"; }

# check NAME EXPECTED_EXIT PATTERN SETUP: copies the fixture, runs SETUP in it,
# then expects packcheck's exit code and a line matching PATTERN (an extended
# regex; empty means no "error:" line at all).
check() {
  local name=$1 want_rc=$2 pattern=$3 setup=$4
  local dir="$tmp/$name"
  cp -r "$fixture" "$dir"
  (cd "$dir" && eval "$setup")
  local output rc
  output=$("$packcheck" ${allow:+--allow "$allow"} "$dir" 2>&1)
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
check answer_fourteen_ok     0     ''                                                         'set_answer Animal.plist ANIMAL_2 CHARACTERISTIC'
check empty_answer           1     "^error: Fruit.plist: FRUIT_1 answer '' is not"             'set_answer Fruit.plist FRUIT_1 ""'
check duplicate_answer       1     '^error: Bird.plist: BIRD_2 answer OWL repeats BIRD_1'     'set_answer Bird.plist BIRD_2 OWL'
check anagram               1     '^error: Fruit.plist: FRUIT_1 answer LEMON is an anagram of FRUIT_2 answer MELON' 'set_answer Fruit.plist FRUIT_1 LEMON; set_answer Fruit.plist FRUIT_2 MELON'
check not_a_word            1     '^error: Vehicle.plist: VEHICLE_1 answer RACECAR is not in the word list' 'set_answer Vehicle.plist VEHICLE_1 RACECAR'
check proper_noun_not_word  1     '^error: Animal.plist: ANIMAL_1 answer PARIS is not in the word list' 'set_answer Animal.plist ANIMAL_1 PARIS'
check contains              1     '^error: Bird.plist: BIRD_1 answer CHICK is contained in BIRD_2 answer CHICKEN' 'set_answer Bird.plist BIRD_1 CHICK; set_answer Bird.plist BIRD_2 CHICKEN'
check contains_allowed      0     ''                                                         'set_answer Animal.plist ANIMAL_1 ANT; set_answer Animal.plist ANIMAL_2 ELEPHANT'
check off_centre            1     '^error: Animal_1.png: content is off centre by \+0.00 across, \+0.14 down' 'picture move Animal_1.png 0 12'
# The race car picture as it once shipped, resting on the bottom of its frame.
check old_race_car          1     '^error: Vehicle_1.png: content is off centre by \+0.00 across, \+0.24 down' "cp '$here/fixtures/old_race_car.png' Vehicle_1.png"
check small_in_frame        1     '^error: Fruit_2.png: content spans only 0.50 of the frame' 'picture shrink Fruit_2.png 0.5'
check nearly_blank          1     '^error: Vegetable_1.png: is nearly blank \(0.000 of the frame' 'picture clear Vegetable_1.png'
check one_flat_colour       1     '^error: Bird_1.png: is nearly blank \(one flat colour\)'  'picture flat Bird_1.png'
check same_image_shifted    1     '^error: Vehicle_2.png: is the same image as Animal_1.png'  'picture copy Animal_1.png Vehicle_2.png 3 -2'
check runs_off_frame        1     '^error: Fruit_1.png: content runs off the frame at the top, bottom, left, right .*edge Fruit PEAR REASON' 'picture grow Fruit_1.png'
check edge_one_pixel_clear  0     ''                                                         'picture grow Fruit_1.png; picture shrink Fruit_1.png 0.97'
check same_silhouette       1     '^error: Animal_2.png: has the silhouette of Animal_1.png \(ZEBRA and CAT overlap 1.00' 'picture recolour Animal_1.png Animal_2.png'
# Another pack's picture may share the outline: a child sees one pack at a time.
check silhouette_other_pack 0     ''                                                         'picture recolour Animal_1.png Bird_1.png'
check missing_picture        1     '^error: Vegetable_2.png: missing \(picture of VEGETABLE_2\)' 'rm Vegetable_2.png'
check png_bad_crc            1     '^error: Animal_1.png: has a damaged IDAT chunk'           'flip_byte Animal_1.png 45'
check png_truncated          1     '^error: Bird_2.png: is truncated'                         'head -c 40 Bird_2.png > t && mv t Bird_2.png'
check png_not_png            1     '^error: Fruit_2.png: is not a PNG'                        'echo hello > Fruit_2.png'
check missing_list           1     '^error: Vehicle.plist: missing'                           'rm Vehicle.plist'
check list_does_not_parse    1     '^error: Animal.plist: does not parse'                     'echo "<plist><dict><key>" > Animal.plist'
check list_not_a_dict        1     '^error: Bird.plist: root is not a dictionary'             'python3 -c "import plistlib; plistlib.dump([\"OWL\"], open(\"Bird.plist\", \"wb\"))"'
check empty_list             1     '^error: Fruit.plist: has no levels'                       'python3 -c "import plistlib; plistlib.dump({}, open(\"Fruit.plist\", \"wb\"))"'

# Exceptions come from the allow-list, each with its reason.
allow="$tmp/allow"
printf 'word RACECAR a test exception\npair Bird CHICK CHICKEN a test exception\n' >"$allow"
printf 'edge Fruit PEAR a test exception\nsilhouette Animal ZEBRA CAT a test exception\n' >>"$allow"
check word_allowed          0     ''                                                         'set_answer Vehicle.plist VEHICLE_1 RACECAR'
check pair_allowed          0     ''                                                         'set_answer Bird.plist BIRD_1 CHICK; set_answer Bird.plist BIRD_2 CHICKEN'
check edge_allowed          0     ''                                                         'picture grow Fruit_1.png'
check silhouette_allowed    0     ''                                                         'picture recolour Animal_1.png Animal_2.png'
# An exception left behind by a replaced level would excuse the next picture of that name.
check stale_edge_allowance  1     '^error: tools/packcheck.allow: edge Fruit PEAR: Fruit has no level PEAR' 'set_answer Fruit.plist FRUIT_1 PLUM'
check stale_silhouette_allowance 1 '^error: tools/packcheck.allow: silhouette Animal CAT ZEBRA: Animal has no level CAT' 'set_answer Animal.plist ANIMAL_1 DOG'
printf 'pair Bird CHICK CHICKEN\n' >"$allow"
check allow_without_reason  1     "expected one of 'word ANSWER REASON', 'pair PACK ANSWER ANSWER REASON'" ':'
printf 'edge Bird OWL\n' >"$allow"
check edge_without_reason   1     "expected one of .*'edge PACK ANSWER REASON'" ':'
printf 'outline Bird OWL WOODPECKER a kind that does not exist\n' >"$allow"
check unknown_allow_kind    1     "expected one of .*'name PACK ANSWER WORD REASON'" ':'
unset allow

# The contact sheet: one page per pack, one cell per level.
sheet_output=$("$packcheck" --sheet "$tmp/sheet.png" "$fixture" 2>&1)
if [ $? -eq 0 ] && /usr/bin/python3 - "$tmp" <<'EOF'
import sys
from PIL import Image
for pack in ["Animal", "Fruit", "Vegetable", "Vehicle", "Bird"]:
    with Image.open(f"{sys.argv[1]}/sheet-{pack}.png") as page:
        # two levels: one row of a five-column grid, and the pictures drawn in it
        assert page.size == (1132, 328), page.size
        colours = page.convert("RGB").getcolors(1 << 20)
        assert len(colours) > 50, len(colours)
EOF
then
  passed=$((passed + 1))
  echo "ok   sheet_pages"
else
  failed=$((failed + 1))
  echo "FAIL sheet_pages"
  sed 's/^/     | /' <<<"$sheet_output"
fi

# The author's report: second names of an answer's length from WordNet (its
# sisters: ROOSTER beside CHICKEN), with the allow-list's reason and the level of
# the pack that has the other name; and the closest silhouettes. A report, not a
# gate: the packs stay valid.
report_dir="$tmp/report"
cp -r "$fixture" "$report_dir"
set_answer "$report_dir/Bird.plist" BIRD_1 ROOSTER
set_answer "$report_dir/Bird.plist" BIRD_2 CHICKEN
set_answer "$report_dir/Animal.plist" ANIMAL_2 ALLIGATOR
set_answer "$report_dir/Animal.plist" ANIMAL_1 CROCODILE
printf 'name Animal CROCODILE ALLIGATOR a test reason\n' >"$tmp/report-allow"
report=$("$packcheck" --allow "$tmp/report-allow" --alternatives "$report_dir" 2>&1)
rc=$?
report_ok=1
for line in '^  Bird 1 ROOSTER: CHICKEN \(Bird 2\)$' \
            '^  Animal 1 CROCODILE: ALLIGATOR \(Animal 2; allowed: a test reason\)$' \
            '^  Animal 1 CROCODILE and 2 ALLIGATOR: 0\.[0-9][0-9]$' \
            '^packcheck: .*/report is valid$'; do
  grep -Eq -- "$line" <<<"$report" || { report_ok=0; echo "     missing /$line/"; }
done
# Senses outside the pack's kind stay out: a CAT is also a guy (GUY, MAN, BOY).
! grep -Eq '^  Animal 1 CAT:' <<<"$("$packcheck" --alternatives "$fixture" 2>&1)" || report_ok=0
if [ "$rc" -eq 0 ] && [ "$report_ok" -eq 1 ]; then
  passed=$((passed + 1))
  echo "ok   alternatives_report"
else
  failed=$((failed + 1))
  echo "FAIL alternatives_report (exit $rc)"
  sed 's/^/     | /' <<<"$report"
fi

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

#!/bin/bash
# till_typeahead_walk.sh BUILD DEMO.fdb [SALES] [DELAY_MS]
# A cashier's shift at the till on a copy of the demo shop, typed with
# xdotool on Xvfb with openbox: SALES sales (default 40) of two scans each,
# paid in turn by F12, F11, F8 (100) + F12, "Böl" (20 cash) and "Fatura",
# and every next customer's first barcode typed at once after the payment
# key, DELAY_MS between keys (default 30). Prints the keystrokes lost and
# whether the receipts equal the booked sales to the kuruş. Needs xvfb,
# openbox and xdotool. For looking, not a test.
set -u
BUILD=${1:?build folder}
DEMO=${2:?demo database}
SALES=${3:-40}
DELAY=${4:-30}
OUT=$(mktemp -d /tmp/till-typeahead-XXXXXX)
cp "$DEMO" "$OUT/shop.fdb"
DISPLAY_NO=:$((60 + RANDOM % 30))
Xvfb "$DISPLAY_NO" -screen 0 1366x768x24 >/dev/null 2>&1 &
XVFB=$!
sleep 1
export DISPLAY=$DISPLAY_NO
openbox >/dev/null 2>&1 &
WM=$!
sleep 1
QT_LOGGING_RULES="kavrun.typeahead.debug=true" "$BUILD/bin/till_typeahead_walk" "$OUT/shop.fdb" "$OUT" >"$OUT/walk.log" 2>&1 &
WALK=$!
for _ in $(seq 1 300); do [ -f "$OUT/ready.txt" ] && break; sleep 0.2; done
[ -f "$OUT/ready.txt" ] || { echo "the till did not come up"; kill $WALK $WM $XVFB; exit 1; }
read -r _ BX BY < <(grep '^BOL ' "$OUT/ready.txt")
read -r _ FX FY < <(grep '^FATURA ' "$OUT/ready.txt")
mapfile -t CODES < <(grep -E '^[0-9]{13}$' "$OUT/ready.txt")
N=${#CODES[@]}
t() { xdotool type --delay "$DELAY" "$1"; }
scan() { t "$1"; xdotool key --delay "$DELAY" Return; }
: >"$OUT/plan.txt"
# The first sale's first scan.
scan "${CODES[0]}"
for i in $(seq 0 $((SALES - 1))); do
  a=${CODES[$(( (i * 2) % N ))]}
  b=${CODES[$(( (i * 2 + 5) % N ))]}
  next=${CODES[$(( ((i + 1) * 2) % N ))]}
  echo "$a,$b" >>"$OUT/plan.txt"
  scan "$b"
  case $((i % 5)) in
    0) xdotool key F12 ;;
    1) xdotool key F11 ;;
    2) xdotool key F8; t "100"; xdotool key --delay "$DELAY" Return F12 ;;
    3) sleep 1.5; xdotool mousemove "$BX" "$BY" click 1; t "20"; xdotool key Return ;;
    4) sleep 1.5; xdotool mousemove "$FX" "$FY" click 1; xdotool key Return ;;
  esac
  # The next customer at once (the last sale's next scan too: it opens sale SALES+1).
  scan "$next"
done
sleep 6
touch "$OUT/done"
for _ in $(seq 1 2000); do grep -q "report written" "$OUT/walk.log" 2>/dev/null && break; sleep 0.3; done
kill $WALK 2>/dev/null
kill $WM $XVFB 2>/dev/null
python3 - "$OUT" <<'PY'
import sys, os
out = sys.argv[1]
plan = [l.strip().split(',') for l in open(os.path.join(out, 'plan.txt')) if l.strip()]
rep = open(os.path.join(out, 'report.txt')).read()
sec = {}
cur = None
for line in rep.splitlines():
    if line.startswith('['): cur = line.strip('[]'); sec[cur] = []; continue
    if line.strip(): sec[cur].append(line.split('\t'))
sales = sec.get('sales', [])
closed = [s for s in sales if s[1] == 'K']
lost = 0
for k, want in enumerate(plan):
    got = closed[k][7].split(',') if k < len(closed) and closed[k][7] else []
    for code in want:
        if code in got: got.remove(code)
        else: lost += 1
opened = [s for s in sales if s[1] == 'A']
# The last next-scan opens a sale of its own: one line expected there.
last_line = 1 if opened and opened[-1][7] else 0
receipts = [r for r in sec.get('receipts', []) if r[0] in ('receipt', 'invoice')]
booked = sum(round(float(s[3]) * 100) for s in closed if s[4])
printed = sum(int(r[2]) for r in receipts)
per_sale = all(round(float(s[3]) * 100) == int(r[2]) for s, r in zip([s for s in closed if s[4]], receipts))
print(f"sales planned {len(plan)}, closed {len(closed)}, open {len(opened)} (next sale with its scan: {last_line})")
print(f"keystrokes (scans) lost: {lost} of {2 * len(plan)} planned lines")
print(f"receipts {len(receipts)}, voids {len([r for r in sec.get('receipts', []) if r[0] == 'void'])}, "
      f"booked {booked / 100:.2f}, printed {printed / 100:.2f}, equal to the kuruş: {booked == printed and per_sale}")
print(f"broken headers {sec.get('broken headers', [['?']])[0][0]}, marks left {sec.get('marks', [['?']])[0][0]}")
print(f"folder {out}")
PY

#!/usr/bin/env bash
# The Windows kvorlan-calc.exe, run under Wine, gives byte for byte the JSON
# the Linux kvorlan-calc gives, for the same generated inputs: every kind of
# product, sizes from tiny to past the machine's limits, comma and point
# decimals, Cyrillic and garbage in numeric fields.
#   tests/windows/same_results.sh LINUX_CALC WINDOWS_CALC [COUNT]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux=$1
windows=$2
count=${3:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The inputs, one call per line, from a fixed seed.
python3 - "$count" > "$work/inputs" <<'PY'
import random, sys
rng = random.Random(20261216)
def number(lo, hi, decimals=0):
    v = rng.uniform(lo, hi)
    text = f"{v:.{decimals}f}"
    return text.replace(".", ",") if decimals and rng.random() < 0.3 else text
odd = ["", "0", "-5", "абв", "1e3", "12.5.3", " 300 ", "99999999", "0,0001"]
for i in range(int(sys.argv[1])):
    fields = {
        "type": str(rng.choice([0, 1, 2])),
        "length": number(20, 1500), "width": number(20, 1200), "height": number(10, 1500),
        "gofr": number(1, 8, 1), "clapan": number(20, 60), "format": number(800, 2800),
        "price": number(10, 90, 2), "order": number(1, 200000),
        "stamp": number(0, 9000), "numitems": str(rng.randint(0, 12)), "cutout": number(0, 1, 2),
        "prnform": number(0, 5000), "prn": number(0, 4), "prnsqr": number(0, 1, 2),
        "delivery": number(0, 20000), "packing": number(0, 6000),
    }
    if i % 10 == 7:
        fields[rng.choice(list(fields))] = rng.choice(odd)
    print("\t".join(f"{k}={v}" for k, v in fields.items()))
PY

differ=0
n=0
while IFS=$'\t' read -r -a args; do
  n=$((n + 1))
  "$linux" cost "${args[@]}" > "$work/linux.json" 2>/dev/null || true
  "$root/scripts/wine-run.sh" "$windows" cost "${args[@]}" > "$work/windows.json" 2>/dev/null || true
  if ! cmp -s "$work/linux.json" "$work/windows.json"; then
    differ=$((differ + 1))
    if [ "$differ" -le 3 ]; then
      echo "differs for: ${args[*]}"
      diff <(tr ',' '\n' < "$work/linux.json") <(tr ',' '\n' < "$work/windows.json") | head -10 || true
    fi
  fi
  [ -s "$work/linux.json" ] || { echo "no answer from Linux for: ${args[*]}"; differ=$((differ + 1)); }
done < "$work/inputs"
echo "$n inputs: $((n - differ)) identical, $differ different"
[ "$differ" -eq 0 ]

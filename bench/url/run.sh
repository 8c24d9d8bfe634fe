#!/usr/bin/env bash
# Runs url_bench and the same inputs through Node's URL in one go and prints both rates and
# their ratio (ours / Node's), for the conformance inputs, typical launcher links and links to
# internationalised domains.
#   bench/url/run.sh [seconds per measurement]   (build first: cmake --build --preset default)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${1:-2}"
bench="$root/build/bin/url_bench"
limit=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 3 + 30 }')

if [[ ! -x "$bench" ]]; then
  echo "run.sh: $bench is missing; run: cmake --preset default && cmake --build --preset default" >&2
  exit 1
fi

rate() { awk '$1 == "urls_per_second" { print $2 }'; }

for data in "$root/tests/testdata/wpt/urltestdata.json" "$here/typical_urls.json" "$here/idn_urls.json"; do
  ours=$(timeout "$limit" "$bench" "$data" "$seconds" | rate)
  node_rate=$(timeout "$limit" node "$here/url_bench.js" "$data" "$seconds" | rate)
  awk -v name="$(basename "$data")" -v ours="$ours" -v node="$node_rate" 'BEGIN {
    printf "%-20s ours %12.0f URLs/s   node %12.0f URLs/s   ours/node %.2f\n", name, ours, node, ours / node
  }'
done

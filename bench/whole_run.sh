#!/usr/bin/env bash
# Times whole runs of kadris and veltor for 13 species and 999999 iterations,
# at fill 0.5 and 0.2, with one thread and with all threads, and prints the
# cost per iteration and the speed-up. Usage: bench/whole_run.sh [build dir]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/bench}"
if [ ! -x "$build/kadris/kadris" ] || [ ! -x "$build/veltor/veltor" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target kadris veltor >/dev/null
fi
iterations=999999
all_threads="$(nproc)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A 13-species matrix with the given number of ones above the diagonal
# (156 cells off the diagonal: 78 ones is the fill 0.5 of a strict hierarchy,
# 31 ones is a fill of about 0.2).
kadris_answers() {
  python3 - "$1" "$iterations" <<'PY'
import sys
ones, iterations = int(sys.argv[1]), sys.argv[2]
rows = [[0] * 13 for _ in range(13)]
k = 0
for i in range(13):
    for j in range(i + 1, 13):
        if k < ones:
            rows[i][j] = 1
        k += 1
print("bench.txt\n13")
for r in rows:
    print(" ".join(map(str, r)))
print(iterations)
PY
}

seconds() {  # program answers-file threads
  local start end
  start=$(date +%s.%N)
  (cd "$work" && MONTE_CARLO_THREADS="$3" "$build/$1/$1" < "$2" > /dev/null)
  end=$(date +%s.%N)
  python3 -c "print(f'{$end - $start:.3f}')"
}

report() {  # label program answers-file
  local one all
  one=$(seconds "$2" "$3" 1)
  all=$(seconds "$2" "$3" "$all_threads")
  python3 -c "
one, all_, n, t = $one, $all, $iterations, $all_threads
print(f'{\"$1\":<26} 1 thread {one:7.3f} s ({one / n * 1e6:6.3f} us/iteration)   '
      f'{t} threads {all_:7.3f} s ({all_ / n * 1e6:6.3f} us/iteration)   speed-up {one / all_:5.2f}')"
}

kadris_answers 78 > "$work/k50"
kadris_answers 31 > "$work/k20"
printf '13\n%s\n.5\nbench.txt\n' "$iterations" > "$work/v50"
printf '13\n%s\n.2\nbench.txt\n' "$iterations" > "$work/v20"
echo "13 species, $iterations iterations, $(nproc) processors"
report "kadris fill 0.5" kadris "$work/k50"
report "kadris fill 0.2" kadris "$work/k20"
report "veltor THETA 0.5" veltor "$work/v50"
report "veltor THETA 0.2" veltor "$work/v20"

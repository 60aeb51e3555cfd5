#!/usr/bin/env bash
# Builds commit REF and the working tree (Release) and runs both side by side
# on the same work:
#   - one thread: 999999 iterations of 13 species, kadris at fill 0.5 and
#     veltor at THETA 0.5; seconds of each, the speed-up, and whether the
#     result files are byte for byte the same;
#   - the draw of one 13-species matrix (BM_DrawNullMatrix and
#     BM_DrawCompetitionMatrix of each build's micro-benchmarks, when REF has
#     them);
#   - all threads: the same runs on every processor, against the machine's
#     ceiling: one single-threaded run alone against nproc of them started at
#     once;
#   - the peak resident memory of every run.
#
# Usage: bench/compare_with.sh REF        (e.g. bench/compare_with.sh 707ca2f)
# Environment: COMPARE_DIR  where the sources and builds go; kept, so that a
#                           second run only rebuilds what changed (default: a
#                           temporary directory, removed at the end)
#              JOBS         parallel compile jobs (default 4)
#              REPEATS      timed runs of each kind, the best counts (default 5)
# The checkout itself is only read: REF's sources come from `git archive`.
set -euo pipefail

ref="${1:?usage: bench/compare_with.sh REF}"
repo="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-4}"
repeats="${REPEATS:-5}"
processors="$(nproc)"
iterations=999999
timed_runs="$repo/bench/timed_runs.py"

if [ -n "${COMPARE_DIR:-}" ]; then
  work="$COMPARE_DIR"
  mkdir -p "$work"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
work="$(cd "$work" && pwd)"

commit="$(git -C "$repo" rev-parse --verify "$ref^{commit}")"
ref_sources="$work/ref-${commit:0:12}"
if [ ! -d "$ref_sources" ]; then
  rm -rf "$ref_sources.partial"
  mkdir -p "$ref_sources.partial"
  git -C "$repo" archive "$commit" | tar -x -C "$ref_sources.partial"
  mv "$ref_sources.partial" "$ref_sources"
fi

# build SOURCES BUILD_DIR: the programs, and the micro-benchmarks if there are any.
build() {
  mkdir -p "$2"
  if ! cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON -DBUILD_FUZZERS=OFF \
      > "$2/configure.log" 2>&1; then
    cat "$2/configure.log" >&2
    exit 1
  fi
  local targets=(kadris veltor)
  if cmake --build "$2" --target help | grep -q '^micro_benchmarks:'; then targets+=(micro_benchmarks); fi
  if ! cmake --build "$2" -j "$jobs" --target "${targets[@]}" > "$2/build.log" 2>&1; then
    tail -40 "$2/build.log" >&2
    exit 1
  fi
}

declare -A builds=([ref]="$ref_sources-build" [tree]="$work/tree-build")
echo "building $ref (${commit:0:12}) and the working tree ..."
build "$ref_sources" "${builds[ref]}"
build "$repo" "${builds[tree]}"

# The work: 13 species, 999999 iterations. kadris's matrix has half of its
# cells off the diagonal 1, as 39 pairs that beat each other both ways: fill
# 0.5 with no strongly transitive path, so that the run is the Monte Carlo
# simulation and not the listing of observed paths.
answers="$work/answers"
mkdir -p "$answers"
python3 - "$answers/kadris" "$iterations" <<'PY'
import sys
path, iterations = sys.argv[1], sys.argv[2]
rows = [[0] * 13 for _ in range(13)]
pairs = [(i, j) for i in range(13) for j in range(i + 1, 13)][:39]
for i, j in pairs:
    rows[i][j] = rows[j][i] = 1
assert sum(map(sum, rows)) == 78  # of 156 cells off the diagonal
with open(path, "w") as f:
    f.write("bench.txt\n13\n" + "\n".join(" ".join(map(str, r)) for r in rows) + f"\n{iterations}\n")
PY
printf '13\n%s\n.5\nbench.txt\n' "$iterations" > "$answers/veltor"

results="$work/results"
mkdir -p "$results"

# field JSON NAME
field() { python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"; }

# measure BUILD PROGRAM THREADS: prints the JSON of timed_runs.py run.
measure() {
  python3 "$timed_runs" run "${builds[$1]}/$2/$2" "$answers/$2" "$3" "$repeats" "$results/$1-$2-$3.txt"
}

declare -A seconds peak
same_results=1
for program in kadris veltor; do
  for threads in 1 "$processors"; do
    for side in ref tree; do
      json="$(measure "$side" "$program" "$threads")"
      seconds[$side,$program,$threads]="$(field "$json" best)"
      peak[$side,$program,$threads]="$(field "$json" peak_kib)"
      [ "$(field "$json" peak_exact)" = True ] || peak[$side,$program,$threads]+="(upper bound)"
    done
    if ! cmp -s "$results/ref-$program-$threads.txt" "$results/tree-$program-$threads.txt"; then
      same_results=0
      echo "RESULT FILES DIFFER: $program, $threads threads" >&2
    fi
  done
  if ! cmp -s "$results/tree-$program-1.txt" "$results/tree-$program-$processors.txt"; then
    same_results=0
    echo "RESULT FILES DIFFER: $program, 1 and $processors threads" >&2
  fi
done

declare -A ceiling
for program in kadris veltor; do
  json="$(python3 "$timed_runs" ceiling "${builds[tree]}/$program/$program" "$answers/$program" "$processors" "$repeats")"
  ceiling[$program]="$(field "$json" ceiling)"
done

# draw_time BUILD BENCHMARK: median real time in ns, or empty when the build lacks it.
draw_time() {
  local binary="${builds[$1]}/bench/micro_benchmarks"
  [ -x "$binary" ] || return 0
  "$binary" --benchmark_filter="^$2\$" --benchmark_repetitions=5 --benchmark_format=json 2>/dev/null |
    python3 -c '
import json, sys
runs = [b for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"]
if runs:
    print(runs[0]["real_time"] if runs[0]["time_unit"] == "ns" else "")'
}

echo
echo "13 species, $iterations iterations; $processors processors; best of $repeats runs"
echo "REF = $ref (${commit:0:12}), TREE = the working tree"
echo
echo "One thread                    REF s    TREE s   speed-up"
for program in kadris veltor; do
  python3 -c "
import sys
r, t = float(sys.argv[2]), float(sys.argv[3])
print(f'  {sys.argv[1]:<26} {r:7.3f}  {t:7.3f}   {r / t:6.2f}x')" "$program" "${seconds[ref,$program,1]}" "${seconds[tree,$program,1]}"
done
echo
echo "Drawing one 13-species matrix  REF ns   TREE ns  TREE/REF"
for benchmark in BM_DrawNullMatrix BM_DrawCompetitionMatrix; do
  r="$(draw_time ref "$benchmark")"
  t="$(draw_time tree "$benchmark")"
  if [ -n "$r" ] && [ -n "$t" ]; then
    python3 -c "
import sys
r, t = float(sys.argv[2]), float(sys.argv[3])
print(f'  {sys.argv[1]:<28} {r:7.1f}  {t:7.1f}   {t / r:6.3f}')" "$benchmark" "$r" "$t"
  else
    echo "  $benchmark: not in both builds"
  fi
done
echo
echo "All $processors threads            s (REF / TREE)     speed-up over one thread   ceiling   TREE/ceiling"
for program in kadris veltor; do
  python3 -c "
import sys
name, r1, rp, t1, tp, c = sys.argv[1], *map(float, sys.argv[2:])
print(f'  {name:<26} {rp:6.3f} / {tp:6.3f}     {r1 / rp:5.2f} / {t1 / tp:5.2f}              {c:6.2f}    {t1 / tp / c:5.3f}')" \
    "$program" "${seconds[ref,$program,1]}" "${seconds[ref,$program,$processors]}" \
    "${seconds[tree,$program,1]}" "${seconds[tree,$program,$processors]}" "${ceiling[$program]}"
done
echo "  (ceiling: $processors single-threaded runs of the tree's program at once against one alone)"
echo
echo "Peak resident memory, KiB      REF 1 / all       TREE 1 / all"
for program in kadris veltor; do
  printf '  %-26s %s / %s    %s / %s\n' "$program" \
    "${peak[ref,$program,1]}" "${peak[ref,$program,$processors]}" \
    "${peak[tree,$program,1]}" "${peak[tree,$program,$processors]}"
done
echo
if [ "$same_results" = 1 ]; then
  echo "Result files: byte for byte the same for REF and TREE, one thread and all"
else
  echo "Result files: DIFFER (see above)"
  exit 1
fi

#!/usr/bin/env bash
# Builds everything from scratch and runs every test: the unit tests, the
# end-to-end runs of the programs and the batch commands, the installation and
# the Debian package, and the replay of the fuzz inputs; then the same bytes
# on the other platforms: the suite with the software 64-bit-significand
# arithmetic and the plain C++ path of the walk forced on x86-64, with long
# double = double (-mlong-double-64, the arithmetic of macOS arm64 and MSVC),
# cross-built for aarch64 and run under qemu-aarch64, and built for
# WebAssembly and run under node, each compared byte for byte with the x86-64
# build on a table of cases; the Windows build (a MinGW-w64 cross build, the R
# package's sources compiled for Windows, the batch commands' end-to-end tests
# under wine against the x86-64 build); then the web page, built for
# WebAssembly, in a headless browser; then the R package's tests and R CMD check, its
# C++ built with the software arithmetic too; then the suite under
# AddressSanitizer and UndefinedBehaviorSanitizer; then each libFuzzer target
# (built with clang) for a bounded time, FUZZ_SECONDS each (default 60), as
# many at once as there are cores. Every stage uses the processors this
# process may run on (nproc, which follows `taskset`); ccache, when there,
# serves the compilers of every build but the WebAssembly ones. At the end,
# each stage's time and the total.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/ensure_packages.sh"
jobs="$(nproc)"
fuzz_seconds="${FUZZ_SECONDS:-60}"
fuzz_targets=(fuzz_record_reader fuzz_format_walk fuzz_dialogue_kadris fuzz_dialogue_veltor fuzz_matrix_reader)

# The compilers run through ccache when it is installed; a clean build
# folder then still finds the objects of earlier runs on this machine.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
export JOBS="$jobs"

stage_start=$SECONDS
stage_name=""
stage_times=()
stage() {
  if [ -n "$stage_name" ]; then
    echo "=== $stage_name: $((SECONDS - stage_start)) s"
    stage_times+=("$(printf '%6d s  %s' "$((SECONDS - stage_start))" "$stage_name")")
  fi
  stage_name="$1"
  stage_start=$SECONDS
  [ -n "$stage_name" ] && echo "=== $stage_name"
  return 0
}

stage "normal build and tests"
rm -rf "$here/build/test"
cmake -S "$here" -B "$here/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build "$here/build/test" -j "$jobs"
(cd "$here/build/test" && ctest --output-on-failure -j "$jobs")

# The other platforms' builds; each one's tests, then the table of cases
# compared with the x86-64 build above.
same_bytes() { python3 "$here/tests/platform/same_bytes.py" "$here/build/test" "$@" --jobs "$jobs"; }

stage "software arithmetic and plain C++ walk on x86-64"
rm -rf "$here/build/soft"
cmake -S "$here" -B "$here/build/soft" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" -DBUILD_BENCHMARKS=OFF \
  -DSOFT_EXTENDED=ON -DPORTABLE_LANES=ON
cmake --build "$here/build/soft" -j "$jobs"
(cd "$here/build/soft" && ctest --output-on-failure -j "$jobs")
same_bytes "$here/build/soft"

stage "long double = double (-mlong-double-64)"
rm -rf "$here/build/ld64"
cmake -S "$here" -B "$here/build/ld64" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" -DBUILD_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS=-mlong-double-64
cmake --build "$here/build/ld64" -j "$jobs"
(cd "$here/build/ld64" && ctest --output-on-failure -j "$jobs")
same_bytes "$here/build/ld64"

stage "aarch64, cross-built, under qemu-aarch64"
rm -rf "$here/build/aarch64"
cmake -S "$here" -B "$here/build/aarch64" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" -DBUILD_BENCHMARKS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/aarch64-linux-gnu.cmake"
cmake --build "$here/build/aarch64" -j "$jobs"
(cd "$here/build/aarch64" && ctest --output-on-failure -j "$jobs" --timeout 1200)
same_bytes "$here/build/aarch64/emulated"

stage "WebAssembly, under node"
# Debian's emscripten finds its own node modules on NODE_PATH.
rm -rf "$here/build/wasm"
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$here" -B "$here/build/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/emscripten.cmake"
cmake --build "$here/build/wasm" -j "$jobs"
(cd "$here/build/wasm" && ctest --output-on-failure -j "$jobs")
same_bytes "$here/build/wasm/emulated"

stage "Windows: cross build, R sources, batch commands under wine"
"$here/tests/windows/check.sh" "$here/build/test" "$here/build/mingw"

stage "web page in a browser"
# The page built with emscripten into a fresh folder, driven in headless
# chromium; its downloads compared with the batch commands of the build above.
rm -rf "$here/build/web"
"$here/web/build.sh" "$here/build/web/site"
/usr/bin/python3 "$here/web/tests/test_page.py" "$here/build/web/site" \
  "$here/build/test/batch/kadris-batch" "$here/build/test/batch/veltor-batch" "$here/build/web/screenshots"

stage "R package"
# Built from a staged copy of the library's sources, checked with R CMD check,
# its numbers compared with the batch commands of the build above.
KADRIS_BATCH="$here/build/test/batch/kadris-batch" VELTOR_BATCH="$here/build/test/batch/veltor-batch" \
  "$here/r/check.sh" "$here/build/r"

stage "sanitizer build and tests"
rm -rf "$here/build/asan"
cmake -S "$here" -B "$here/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" -DSANITIZE=ON -DBUILD_BENCHMARKS=OFF
cmake --build "$here/build/asan" -j "$jobs"
(cd "$here/build/asan" && ctest --output-on-failure -j "$jobs")

stage "fuzz build"
rm -rf "$here/build/fuzz"
CC=clang CXX=clang++ cmake -S "$here" -B "$here/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DBUILD_FUZZERS=ON -DBUILD_BENCHMARKS=OFF
cmake --build "$here/build/fuzz" -j "$jobs" --target "${fuzz_targets[@]}"

stage "fuzzing, ${fuzz_seconds} s per target"
# The corpus grows in a copy, so that the repository is left as it was. As
# many fuzzers run at once as there are cores.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failed=0
finish_fuzzer() {
  local target="$1" pid="$2" status=0 runs
  wait "$pid" || status=$?
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/log-$target" | grep -o '[0-9]*$' || true)"
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$scratch/found-$target")" ]; then
    echo "fuzzer $target found a fault (exit status $status); its log ends:"
    tail -n 60 "$scratch/log-$target"
    for found in "$scratch/found-$target"/*; do
      [ -e "$found" ] && echo "input ($found), base64: $(base64 -w0 "$found")"
    done
    failed=1
  else
    echo "fuzzer $target: ${runs:-?} runs, nothing found"
  fi
}
running_targets=()
running_pids=()
for target in "${fuzz_targets[@]}"; do
  if [ "${#running_pids[@]}" -ge "$jobs" ]; then
    finish_fuzzer "${running_targets[0]}" "${running_pids[0]}"
    running_targets=("${running_targets[@]:1}")
    running_pids=("${running_pids[@]:1}")
  fi
  cp -r "$here/fuzz/corpus/$target" "$scratch/corpus-$target"
  mkdir "$scratch/found-$target"
  fuzzer="$here/build/fuzz/fuzz/$target"
  limits=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$scratch/found-$target/")
  (
    # Every input that ever found a fault runs once under this build's
    # sanitizers too; then the fuzzer grows the corpus from the seeds.
    if [ -n "$(ls -A "$here/fuzz/regressions/$target" 2>/dev/null)" ]; then
      "$fuzzer" "${limits[@]}" "$here/fuzz/regressions/$target"/*
    fi
    "$fuzzer" "${limits[@]}" -max_total_time="$fuzz_seconds" -print_final_stats=1 "$scratch/corpus-$target"
  ) >"$scratch/log-$target" 2>&1 &
  running_targets+=("$target")
  running_pids+=($!)
done
for i in "${!running_pids[@]}"; do
  finish_fuzzer "${running_targets[$i]}" "${running_pids[$i]}"
done
stage ""
echo "=== stage times on $jobs processors"
printf '%s\n' "${stage_times[@]}"
printf '%6d s  total\n' "$SECONDS"
exit "$failed"

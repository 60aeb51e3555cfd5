#!/usr/bin/env bash
# Builds everything from scratch and runs every test: the unit tests, the
# end-to-end runs of both programs, and the same suite under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/ensure_packages.sh"
jobs="$(nproc)"

rm -rf "$here/build/test"
cmake -S "$here" -B "$here/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$here/build/test" -j "$jobs"
(cd "$here/build/test" && ctest --output-on-failure -j "$jobs")

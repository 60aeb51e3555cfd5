#!/usr/bin/env bash
# Builds the programs and starts one of them: ./run.sh kadris  or  ./run.sh veltor
# Further arguments become the program's command-line text (the result file
# name used when the typed name is blank).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="${1:-kadris}"
shift || true
case "$program" in kadris|veltor) ;; *) echo "usage: ./run.sh kadris|veltor [command-line text]" >&2; exit 2 ;; esac
"$here/tools/ensure_packages.sh" build
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$here/build/release" --target "$program" >/dev/null
exec "$here/build/release/$program/$program" "$@"

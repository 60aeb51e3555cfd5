#!/usr/bin/env bash
# Builds the programs and starts one of them: ./run.sh kadris  or  ./run.sh veltor
# Further arguments become the program's command-line text (the result file
# name used when the typed name is blank). ./run.sh web builds the web page
# and serves it on 127.0.0.1 (further arguments go to web/serve.py, e.g.
# --port 8080).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="${1:-kadris}"
shift || true
case "$program" in kadris|veltor|web) ;; *) echo "usage: ./run.sh kadris|veltor [command-line text]  or  ./run.sh web [--port P]" >&2; exit 2 ;; esac
if [ "$program" = web ]; then
  "$here/tools/ensure_packages.sh" web
  "$here/web/build.sh" "$here/build/web/site"
  exec /usr/bin/python3 "$here/web/serve.py" "$here/build/web/site" "$@"
fi
"$here/tools/ensure_packages.sh" build
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$here/build/release" --target "$program" >/dev/null
exec "$here/build/release/$program/$program" "$@"

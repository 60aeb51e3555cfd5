#!/usr/bin/env bash
# Builds the web page into build/web/site/ (or the folder given): the page,
# its style, its script, the licences, and the analyses' Web Worker over the
# library and the readers and views of formats/ compiled to WebAssembly (the
# project's own emscripten build, target web_analysis of web/CMakeLists.txt),
# once with threads for a cross-origin isolated page and once for one
# thread. Needs Debian's emscripten, CMake and Ninja; the site works from
# file:// and any static host. JOBS: the compile jobs (default: the
# processors this process may use).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
site="${1:-$here/build/web/site}"
jobs="${JOBS:-$(nproc)}"
# Debian packages the JavaScript tools emscripten runs under /usr/share/nodejs.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
mkdir -p "$site" "$here/build/web"

# The path test's SSE2 masks run as WebAssembly SIMD, which every browser
# the page is for has; the plain C++ masks are much slower there.
for variant in threads one-thread; do
  build="$here/build/web/$variant"
  threads=ON
  [ "$variant" = one-thread ] && threads=OFF
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/cmake/emscripten.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=OFF -DBUILD_TESTING=OFF -DWASM_THREADS="$threads" \
    -DCMAKE_CXX_FLAGS="-msimd128 -msse2" > "$build.configure.log" 2>&1 \
    || { cat "$build.configure.log" >&2; exit 1; }
  cmake --build "$build" -j "$jobs" --target web_analysis > "$build.log" 2>&1 \
    || { grep -v '^\[' "$build.log" >&2; exit 1; }
done

# The one-thread worker as one function, which the page turns into a Blob
# worker (see page.js); the threaded worker as a file beside its module.
{
  echo "// The analyses' Web Worker: the module and the worker's script, as one function."
  echo "function analysisWorkerBody() {"
  cat "$here/build/web/one-thread/web/analysis.js"
  echo "const analysisThreadsAtMost = 1;"
  echo "const analysisModuleSettings = {};"
  cat "$here/web/worker.js"
  echo "}"
} > "$site/analysis-worker.js"
mkdir -p "$site/threads"
threaded="$here/build/web/threads/web"
cp "$threaded/analysis.js" "$threaded/analysis.worker.js" "$threaded/analysis.wasm" "$site/threads/"
threads_at_most="$(sed -n 's/^WEB_THREADS_AT_MOST:STRING=//p' "$here/build/web/threads/CMakeCache.txt")"
{
  echo "// The analyses' Web Worker with threads: the module, then the worker's script."
  echo "importScripts(\"analysis.js\");"
  echo "const analysisThreadsAtMost = $threads_at_most;"
  echo "// The threads load the module's script by this address."
  echo "const analysisModuleSettings = { mainScriptUrlOrBlob: new URL(\"analysis.js\", self.location.href).href };"
  cat "$here/web/worker.js"
} > "$site/threads/page-worker.js"
cp "$here/web/index.html" "$here/web/page.css" "$here/web/page.js" "$site/"
# The project's licence, and the licence notices of the libraries compiled
# into the module (linked beside their headers in the build tree).
mkdir -p "$site/licences"
cp "$here/LICENSE" "$site/licences/LICENSE.txt"
# Boost's notice covers every file of the whole distribution (2 MB): the
# module takes only headers under the Boost Software License, so only the
# file's heading, its paragraph for all files and that licence's text go.
for notice in "$here/build/web/threads/header-libraries/licences"/*; do
  if [ "$(basename "$notice")" = Boost ]; then
    awk 'BEGIN { RS = ""; ORS = "\n\n" } NR == 1 || /^Files: \*\n/ || /^License: BSL-1.0\n Boost Software License/' \
      "$notice" > "$site/licences/Boost.txt"
    grep -q '^ Boost Software License - Version 1.0' "$site/licences/Boost.txt" \
      || { echo "$0: no Boost Software License text in $notice" >&2; exit 1; }
  else
    cp -L "$notice" "$site/licences/$(basename "$notice").txt"
  fi
done
echo "built $site"

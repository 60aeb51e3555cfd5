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
# the page is for has; the plain C++ masks are much slower there. The
# counter-based generator's headers would take SSE2 for an x86 processor and
# ask it for its features: they keep to plain integers (R123_USE_SSE=0).
for variant in threads one-thread; do
  build="$here/build/web/$variant"
  threads=ON
  optimise="-O3"
  # The one-thread module, for a page opened from a file or a host without
  # isolation, carries its WebAssembly as text: -O2 keeps the page under its
  # size budget (at -O3 it is 1.52 MB; -Os gives 1.23 MB but a run 1.4 times
  # as long).
  [ "$variant" = one-thread ] && threads=OFF && optimise="-O2"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/cmake/emscripten.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=OFF -DBUILD_TESTING=OFF -DWASM_THREADS="$threads" \
    -DCMAKE_CXX_FLAGS="-msimd128 -msse2 -DR123_USE_SSE=0" -DCMAKE_CXX_FLAGS_RELEASE="$optimise -DNDEBUG" \
    > "$build.configure.log" 2>&1 \
    || { cat "$build.configure.log" >&2; exit 1; }
  cmake --build "$build" -j "$jobs" --target web_analysis > "$build.log" 2>&1 \
    || { grep -v '^\[' "$build.log" >&2; exit 1; }
done

# The scripts as they go to the browser: without their lines of comment
# (the sources keep them).
without_comments() { sed -E '/^[[:space:]]*\/\/( |$)/d' "$1"; }

# The one-thread worker as one function, which the page turns into a Blob
# worker (see page.js); the threaded worker as a file beside its module.
{
  echo "// The analyses' Web Worker: the module and the worker's script, as one function."
  echo "function analysisWorkerBody() {"
  cat "$here/build/web/one-thread/web/analysis.js"
  echo "const analysisThreadsAtMost = 1;"
  echo "const analysisModuleSettings = {};"
  without_comments "$here/web/worker.js"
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
  without_comments "$here/web/worker.js"
} > "$site/threads/page-worker.js"
cp "$here/web/index.html" "$here/web/page.css" "$site/"
without_comments "$here/web/page.js" > "$site/page.js"
# The faces of the PNG and PDF pictures (Debian's fonts-dejavu-core, the
# faces the batch commands carry), fetched by the worker when such a picture
# is first asked for; and the same as a script of base64 text for a page
# opened from file://, which can fetch nothing.
faces=/usr/share/fonts/truetype/dejavu
mkdir -p "$site/fonts"
for face in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
  [ -f "$faces/$face" ] || { echo "$0: $faces/$face is missing: install fonts-dejavu-core" >&2; exit 1; }
  cp "$faces/$face" "$site/fonts/"
done
{
  echo "// The faces of the PNG and PDF pictures, regular and bold, as base64."
  printf 'var figureFaces = ["%s", "%s"];\n' "$(base64 -w0 "$faces/DejaVuSans.ttf")" \
    "$(base64 -w0 "$faces/DejaVuSans-Bold.ttf")"
} > "$site/fonts/faces.js"
# The project's licence, and the licence notices of the libraries compiled
# into the module and of the faces (linked beside their headers in the build
# tree): JSON for Modern C++, fmt, Boost, stb and DejaVu (the command-line
# parser and the counter-based generator's library are not in the module).
rm -rf "$site/licences"
mkdir -p "$site/licences"
cp "$here/LICENSE" "$site/licences/LICENSE.txt"
# Boost's notice covers every file of the whole distribution (2 MB): the
# module takes only headers under the Boost Software License, so only the
# file's heading, its paragraph for all files and that licence's text go.
for library in json fmt Boost stb DejaVu; do
  notice="$here/build/web/threads/header-libraries/licences/$library"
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

#!/usr/bin/env bash
# Builds the web page into build/web/site/ (or the folder given): the page,
# its style, its script, and the Web Worker with the analyses compiled to
# WebAssembly (the library and the batch commands' reader, tables, JSON
# document, picture and result-file text, with the glue of web/module/).
# Needs Debian's emscripten; the site works from file:// and any static host.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
site="${1:-$here/build/web/site}"
work="$here/build/web/module"
# Debian packages the JavaScript tools emscripten runs under /usr/share/nodejs.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
mkdir -p "$work/include" "$site"

# The header-only libraries the batch code uses, and nothing else of /usr/include.
for library in fmt nlohmann; do ln -sfn "/usr/include/$library" "$work/include/$library"; done

# The same floating-point rules as the native build: nothing reassociated or
# contracted. The SSE2 intrinsics of the path test map onto WebAssembly SIMD.
flags=(-std=c++20 -O2 -fexceptions -fno-fast-math -ffp-contract=off -msimd128 -msse2
  -DFMT_HEADER_ONLY -include "$here/web/module/wasm_compat.h" -I"$here" -I"$work/include" -Wall -Wextra -Wno-unused-command-line-argument)

sources=()
for folder in compute core recordio kadris veltor; do
  for f in "$here/$folder"/*.cpp; do [ "$(basename "$f")" = main.cpp ] || sources+=("$f"); done
done
for f in matrix_reader csv_tables json_document svg_plot number_options version; do
  sources+=("$here/batch/$f.cpp")
done
sources+=("$here"/web/module/*.cpp)
version="$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"

# The threads the threaded module may run: its pool of workers is started
# with the module, one per processor up to this many.
threads_expression='Math.min(navigator.hardwareConcurrency||1,16)'

# Two builds of the same sources: one thread, for any page (file:// too),
# and threads over SharedArrayBuffer, for a cross-origin isolated page.
# Ninja compiles them, six at a time, each object again when its source or
# a header it includes changes.
link_common=(-sMODULARIZE=1 -sEXPORT_NAME=createAnalysisModule -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sTOTAL_STACK=1048576 -sEXPORTED_FUNCTIONS=_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8)
{
  echo "# Made by web/build.sh."
  echo "flags = ${flags[*]} -DCOMPETITION_VERSION='\"$version\"'"
  echo "rule cxx"
  echo "  command = em++ \$flags \$variant -MMD -MF \$out.d -c \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "rule link"
  echo "  command = em++ \$flags \$variant \$in -o \$target \$link"
  for variant in single threads; do
    objects=()
    for s in "${sources[@]}"; do
      object="$variant/$(echo "${s#"$here"/}" | tr / _).o"
      objects+=("$object")
      echo "build $object: cxx $s"
      [ "$variant" = threads ] && echo "  variant = -pthread"
    done
    if [ "$variant" = single ]; then
      # The WebAssembly inlined in the script: a page opened from file://
      # can neither fetch a .wasm nor start a worker from a file.
      echo "build single/analysis.js: link ${objects[*]}"
      echo "  target = single/analysis.js"
      echo "  link = ${link_common[*]} -sENVIRONMENT=worker,node -sSINGLE_FILE=1"
    else
      echo "build threads/analysis.js threads/analysis.worker.js threads/analysis.wasm: link ${objects[*]}"
      echo "  target = threads/analysis.js"
      echo "  variant = -pthread"
      echo "  link = ${link_common[*]} -sENVIRONMENT=worker '-sPTHREAD_POOL_SIZE=$threads_expression'"
    fi
  done
} > "$work/build.ninja.new"
cmp -s "$work/build.ninja.new" "$work/build.ninja" || mv "$work/build.ninja.new" "$work/build.ninja"
rm -f "$work/build.ninja.new"
ninja -C "$work" -j 6 > "$work/ninja.log" || { grep -v '^\[' "$work/ninja.log" >&2; exit 1; }

# The one-thread worker as one function, which the page turns into a Blob
# worker (see page.js); the threaded worker as a file beside its module.
{
  echo "// The analyses' Web Worker: the module and the worker's script, as one function."
  echo "function analysisWorkerBody() {"
  cat "$work/single/analysis.js"
  echo "const analysisThreadsAtMost = 1;"
  echo "const analysisModuleSettings = {};"
  cat "$here/web/worker.js"
  echo "}"
} > "$site/analysis-worker.js"
mkdir -p "$site/threads"
cp "$work/threads/analysis.js" "$work/threads/analysis.worker.js" "$work/threads/analysis.wasm" "$site/threads/"
{
  echo "// The analyses' Web Worker with threads: the module, then the worker's script."
  echo "importScripts(\"analysis.js\");"
  echo "const analysisThreadsAtMost = $threads_expression;"
  echo "// The threads load the module's script by this address."
  echo "const analysisModuleSettings = { mainScriptUrlOrBlob: new URL(\"analysis.js\", self.location.href).href };"
  cat "$here/web/worker.js"
} > "$site/threads/page-worker.js"
cp "$here/web/index.html" "$here/web/page.css" "$here/web/page.js" "$site/"
echo "built $site"

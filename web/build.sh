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
mkdir -p "$work/include" "$work/objects" "$site"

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

object_of() { echo "$work/objects/$(echo "${1#"$here"/}" | tr / _).o"; }
compile() {
  local object
  object="$(object_of "$1")"
  if [ ! -e "$object" ] || [ "$1" -nt "$object" ] || [ "$here/web/build.sh" -nt "$object" ]; then
    em++ "${flags[@]}" -DCOMPETITION_VERSION="\"$version\"" -c "$1" -o "$object"
  fi
}
# Six compilations at a time.
objects=()
running=0
failed=0
for s in "${sources[@]}"; do
  objects+=("$(object_of "$s")")
  compile "$s" &
  running=$((running + 1))
  if [ "$running" -ge 6 ]; then wait -n || failed=1; running=$((running - 1)); fi
done
while [ "$running" -gt 0 ]; do wait -n || failed=1; running=$((running - 1)); done
[ "$failed" -eq 0 ] || { echo "web/build.sh: a compilation failed" >&2; exit 1; }

# One file holds the module, its WebAssembly inlined: a page opened from
# file:// can neither fetch the .wasm nor start a worker from a file.
em++ "${flags[@]}" "${objects[@]}" -o "$work/analysis_module.js" \
  -sMODULARIZE=1 -sEXPORT_NAME=createAnalysisModule -sENVIRONMENT=worker,node -sSINGLE_FILE=1 \
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576 \
  -sEXPORTED_FUNCTIONS=_malloc,_free -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8

# The worker as one function the page turns into a Blob worker (see page.js).
{
  echo "// The analyses' Web Worker: the module and the worker's script, as one function."
  echo "function analysisWorkerBody() {"
  cat "$work/analysis_module.js"
  cat "$here/web/worker.js"
  echo "}"
} > "$site/analysis-worker.js"
cp "$here/web/index.html" "$here/web/page.css" "$here/web/page.js" "$site/"
echo "built $site"

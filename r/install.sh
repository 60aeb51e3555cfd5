#!/usr/bin/env bash
# Installs the R package hierarchies from this repository: stages it with the
# sources of core/ and compute/ and runs R CMD INSTALL into LIBRARY, by
# default the user library (R_LIBS_USER, made if missing).
#
#   r/install.sh [LIBRARY]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -le 1 ] || { echo "usage: $0 [LIBRARY]" >&2; exit 2; }
if [ $# -eq 1 ]; then
  library="$1"
else
  library="$(Rscript -e 'cat(path.expand(Sys.getenv("R_LIBS_USER")))')"
fi
mkdir -p "$library"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
package="$("$here/stage.sh" "$scratch")"
R CMD INSTALL --library="$library" "$package"
echo "installed hierarchies into $library"

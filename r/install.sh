#!/usr/bin/env bash
# Installs the R package hierarchies from this repository: stages it with the
# sources of core/, compute/ and the file readers, builds the source tarball
# (R CMD build, which also builds the vignette) and installs that tarball into
# LIBRARY, by default the user library (R_LIBS_USER, made if missing), so that
# vignette("hierarchies") opens afterwards. The tarball is kept when
# TARBALL_DIRECTORY names a folder.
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
library="$(cd "$library" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
package="$("$here/stage.sh" "$scratch/stage")"
(cd "$scratch" && R CMD build --no-manual "$package")
tarball="$(ls "$scratch"/hierarchies_*.tar.gz)"
R_LIBS="$library${R_LIBS:+:$R_LIBS}" R CMD INSTALL --library="$library" "$tarball"
if [ -n "${TARBALL_DIRECTORY:-}" ]; then
  cp "$tarball" "$TARBALL_DIRECTORY"/
fi
echo "installed hierarchies (with its vignette) into $library"

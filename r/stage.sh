#!/usr/bin/env bash
# Stages the R package for building: copies the package files of r/ and the
# sources of core/ and compute/ (headers and .cpp, under src/core and
# src/compute) and the readers of formats/ (under src/formats) into
# DIRECTORY/hierarchies, which is made anew. The repository
# holds one copy of the algorithms; the package gets its copy only here. The
# answers and result files of the programs' worked examples (from
# tests/e2e/cases) go to tests/testthat/worked, for the tests to compare with;
# the meadow matrix and the folder sites/ of examples/ go to inst/extdata, for
# the vignette.
#
#   r/stage.sh DIRECTORY      prints the staged package folder
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
[ $# -eq 1 ] || { echo "usage: $0 DIRECTORY" >&2; exit 2; }
mkdir -p "$1"
package="$(cd "$1" && pwd)/hierarchies"

# The analyses must stand without the console and record layer.
if grep -l '#include "recordio/' "$root"/core/*.h "$root"/core/*.cpp "$root"/compute/*.h "$root"/compute/*.cpp \
  2>/dev/null; then
  echo "$0: the files above still include recordio/: the package takes core/ and compute/ only" >&2
  exit 1
fi

rm -rf "$package"
mkdir -p "$package"
cp -R "$here"/DESCRIPTION "$here"/NAMESPACE "$here"/NEWS.md "$here"/LICENSE "$here"/configure "$here"/cleanup "$here"/configure.win "$here"/cleanup.win \
  "$here"/R "$here"/man "$here"/src "$here"/tests "$here"/inst "$here"/vignettes "$package"/
mkdir -p "$package/inst/extdata"
cp "$root/examples/meadow.csv" "$package/inst/extdata/"
cp -R "$root/examples/sites" "$package/inst/extdata/"
for folder in core compute; do
  mkdir -p "$package/src/$folder"
  cp "$root/$folder"/*.h "$root/$folder"/*.cpp "$package/src/$folder"/
done
# The readers of observed data from formats/ (read_groups()), those alone:
# the views of results there stay with the batch commands and the page.
mkdir -p "$package/src/formats"
for file in observed_input matrix_reader count_reader edge_reader square_table text_fields text_escape; do
  cp "$root/formats/$file.h" "$root/formats/$file.cpp" "$package/src/formats"/
done
cp "$root/formats/decimal_text.h" "$root/formats/usage_error.h" "$package/src/formats"/
# What the package compiles includes nothing but the standard library, Boost,
# and its own folders.
if grep -nE '#include [<"](fmt|nlohmann|CLI|recordio|batch)/' "$package"/src/formats/* "$package"/src/core/* \
  "$package"/src/compute/*; then
  echo "$0: the staged sources above include a library that R packages do not have" >&2
  exit 1
fi
worked="$package/tests/testthat/worked"
for case in kadris_two_species kadris_three_species veltor_worked_two_species veltor_worked_three_species; do
  mkdir -p "$worked/$case"
  cp "$root/tests/e2e/cases/$case/answers" "$root/tests/e2e/cases/$case/expected_result" "$worked/$case"/
done
# Nothing built in place may travel with the copy.
(cd "$package" && ./cleanup)
echo "$package"

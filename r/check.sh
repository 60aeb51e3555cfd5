#!/usr/bin/env bash
# Checks the R package hierarchies: stages it, builds the source tarball with
# its vignette, installs it into a scratch library, runs its testthat tests,
# then once more with the system's Boost headers hidden, and R CMD check
# --as-cran --no-manual on the tarball. Fails on any test
# failure and on any ERROR, WARNING or NOTE of the check but the one CRAN
# gives every new submission. The machine needs no network: the parts of the
# check that would reach CRAN or the Web are switched off.
#
# The package's C++ compiles JOBS files at once (default: the processors
# this process may use), through MAKEFLAGS unless that is set already.
#
# KADRIS_BATCH and VELTOR_BATCH, when set, name the kadris-batch and
# veltor-batch executables whose JSON output the tests compare with.
#
#   r/check.sh [WORK_DIRECTORY]     (default: a temporary folder, removed after;
#                                   a folder given is emptied first and kept)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -le 1 ] || { echo "usage: $0 [WORK_DIRECTORY]" >&2; exit 2; }
if [ $# -eq 1 ]; then
  work="$1"
  # The folder is made anew; one that holds anything but an earlier check's
  # work is left alone.
  if [ -d "$work" ] && [ -n "$(ls -A "$work")" ] && [ ! -f "$work/.hierarchies-check" ]; then
    echo "$0: $work is not empty and holds no earlier check: name a new or empty folder" >&2
    exit 2
  fi
  rm -rf "$work"
  mkdir -p "$work"
  : >"$work/.hierarchies-check"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
work="$(cd "$work" && pwd)"
for variable in KADRIS_BATCH VELTOR_BATCH; do
  if [ -n "${!variable:-}" ]; then
    if [ ! -x "${!variable}" ]; then
      echo "$0: $variable=${!variable} is no executable: build it first, or unset $variable" >&2
      exit 2
    fi
    export "$variable=$(cd "$(dirname "${!variable}")" && pwd)/$(basename "${!variable}")"
    echo "$variable=${!variable}"
  else
    echo "$variable is not set: the comparison with its JSON output is skipped"
  fi
done

export MAKEFLAGS="${MAKEFLAGS:--j${JOBS:-$(nproc)}}"

# R CMD check looks up the package's dependencies in the repositories of the
# option "repos"; an empty local repository keeps it from fetching the
# package index of CRAN.
mkdir -p "$work/repository/src/contrib"
: >"$work/repository/src/contrib/PACKAGES"
printf 'options(repos = c(local = "file://%s/repository"))\n' "$work" >"$work/profile.R"
export R_PROFILE_USER="$work/profile.R"

package="$("$here/stage.sh" "$work/stage")"
cd "$work"
R CMD build --no-manual "$package"
tarball="$(ls "$work"/hierarchies_*.tar.gz)"

# The tests run twice: with the arithmetic this machine's build takes, and
# with the software arithmetic of the platforms that have no x87 unit.
for arithmetic in native software; do
  echo "--- testthat, $arithmetic arithmetic"
  mkdir -p "$work/library-$arithmetic"
  HIERARCHIES_SOFT_EXTENDED="$([ "$arithmetic" = software ] && echo 1 || echo 0)" \
    R CMD INSTALL --library="$work/library-$arithmetic" "$tarball"
  (cd "$package/tests" && R_LIBS="$work/library-$arithmetic${R_LIBS:+:$R_LIBS}" Rscript -e '
    library(testthat)
    library(hierarchies)
    results <- test_dir("testthat", package = "hierarchies", load_package = "installed",
                        reporter = ProgressReporter$new(show_praise = FALSE), stop_on_failure = TRUE)
    invisible(results)')
done

# The same tarball on a machine without the system's Boost headers, as CRAN's
# macOS and Windows builders are: in a mount namespace of its own, an empty
# folder covers /usr/include/boost. First configure must refuse with its
# message while BH has no headers of its own (as Debian's r-cran-bh has
# none); then, with a BH that holds the headers in its include folder (the
# system's, moved there by a bind mount), the package installs and its tests
# pass.
echo "--- without the system's Boost headers"
if [ "${SKIP_HIDDEN_BOOST:-0}" = 1 ]; then
  echo "SKIP_HIDDEN_BOOST=1: skipped"
else
  unshare -m true 2>/dev/null || {
    echo "$0: the check without Boost needs a mount namespace (unshare -m, as root); SKIP_HIDDEN_BOOST=1 skips it" >&2
    exit 1
  }
  bh="$(Rscript -e 'cat(system.file(package = "BH"))')"
  [ -n "$bh" ] || { echo "$0: the R package BH is not installed (Debian: r-cran-bh)" >&2; exit 1; }
  cat >"$work/without_boost.sh" <<'SCRIPT'
set -euo pipefail
work="$1"; tarball="$2"; bh="$3"; tests="$4"
mount --make-rprivate /
mkdir -p "$work/boost-moved" "$work/library-hidden" "$work/bh-library"
mount --bind /usr/include/boost "$work/boost-moved"
mount -t tmpfs none /usr/include/boost
[ ! -e /usr/include/boost/multiprecision ] || { echo "the system's Boost headers are still visible" >&2; exit 1; }
if R CMD INSTALL --library="$work/library-hidden" "$tarball" >"$work/install-hidden.log" 2>&1; then
  echo "the package installed without any Boost headers" >&2; exit 1
fi
grep -q 'configure: error: the Boost.Multiprecision headers' "$work/install-hidden.log" || {
  echo "configure did not say what is missing:" >&2; tail -20 "$work/install-hidden.log" >&2; exit 1; }
echo "without any Boost headers: refused by configure, as it should be"
cp -R "$bh" "$work/bh-library/BH"
mkdir -p "$work/bh-library/BH/include"
ln -s "$work/boost-moved" "$work/bh-library/BH/include/boost"
R_LIBS="$work/bh-library" R CMD INSTALL --library="$work/library-hidden" "$tarball"
(cd "$tests" && R_LIBS="$work/library-hidden:$work/bh-library${R_LIBS:+:$R_LIBS}" Rscript -e '
  library(testthat)
  library(hierarchies)
  invisible(test_dir("testthat", package = "hierarchies", load_package = "installed",
                     reporter = ProgressReporter$new(show_praise = FALSE), stop_on_failure = TRUE))')
SCRIPT
  unshare -m bash "$work/without_boost.sh" "$work" "$tarball" "$bh" "$package/tests"
fi

# R CMD check notes a package of LinkingTo without an include folder, and
# Debian's r-cran-bh has none (its headers are the system's): the check runs
# with a copy of BH whose include folder holds those headers, as BH has
# everywhere else.
check_libraries="${R_LIBS:-}"
if [ -z "$(Rscript -e 'cat(system.file("include", package = "BH"))')" ]; then
  bh="$(Rscript -e 'cat(system.file(package = "BH"))')"
  [ -n "$bh" ] && [ -d /usr/include/boost ] || {
    echo "$0: neither BH's headers nor the system's (Debian: r-cran-bh and libboost-dev) are installed" >&2; exit 1; }
  mkdir -p "$work/bh-check"
  cp -R "$bh" "$work/bh-check/BH"
  mkdir -p "$work/bh-check/BH/include"
  ln -s /usr/include/boost "$work/bh-check/BH/include/boost"
  check_libraries="$work/bh-check${check_libraries:+:$check_libraries}"
  echo "BH has no include folder of its own: R CMD check takes a copy whose include folder holds /usr/include/boost"
fi
R_LIBS="$check_libraries" _R_CHECK_FORCE_SUGGESTS_=true _R_CHECK_CRAN_INCOMING_REMOTE_=false _R_CHECK_SYSTEM_CLOCK_=false \
  R CMD check --as-cran --no-manual --output="$work" "$tarball" || true
log="$work/hierarchies.Rcheck/00check.log"
[ -f "$log" ] || { echo "R CMD check left no log" >&2; exit 1; }
echo "--- R CMD check:"
grep -E '^Status:' "$log" || true
if grep -qE '^\* .*\.\.\. *(ERROR|WARNING)|^Status: .*(ERROR|WARNING)' "$log"; then
  echo "R CMD check found problems:" >&2
  grep -E -A12 '(ERROR|WARNING)$' "$log" >&2 || true
  exit 1
fi
# A NOTE is allowed only from the CRAN incoming check, and there only the
# lines of a new submission: the maintainer and "New submission".
notes="$(awk '/^\* .*\.\.\. *NOTE$/ { title = $0; inside = 1; print title; next }
  /^\* / { inside = 0 } inside { print }' "$log")"
unexpected="$(printf '%s\n' "$notes" | grep -vE '^\* checking CRAN incoming feasibility \.\.\. *NOTE$|^Maintainer: |^$|^ *New submission$' || true)"
if [ -n "$unexpected" ]; then
  echo "R CMD check gave notes beyond the new submission's:" >&2
  printf '%s\n' "$notes" >&2
  exit 1
fi
grep -q '^Status: ' "$log" || { echo "R CMD check did not finish" >&2; exit 1; }
echo "R package checks passed"

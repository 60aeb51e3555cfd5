#!/usr/bin/env bash
# Checks for the Debian packages the build and the tests need and installs the
# missing ones (as root, with apt-get); otherwise says which are missing.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev python3
  libcli11-dev nlohmann-json3-dev libfmt-dev libboost-dev librsvg2-bin
  r-base-core r-base-dev r-cran-rcpp r-cran-testthat r-cran-jsonlite
  man-db groff-base dpkg-dev fakeroot file lintian time)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "missing packages: ${missing[*]} (install them with: sudo apt-get install ${missing[*]})" >&2
  exit 1
fi

#!/usr/bin/env bash
# Checks for the Debian packages the build and the tests need and installs the
# missing ones (as root, with apt-get); otherwise says which are missing.
#
#   tools/ensure_packages.sh build   what building the programs needs (./run.sh)
#   tools/ensure_packages.sh web     what building and serving the web page needs (./run.sh web)
#   tools/ensure_packages.sh         everything: the tests, the R package, the
#                                    cross builds for aarch64 (qemu) and
#                                    WebAssembly (emscripten, node), the web
#                                    page's browser tests (chromium, selenium)
set -euo pipefail
build=(cmake ninja-build g++ libcli11-dev nlohmann-json3-dev libfmt-dev libboost-dev librandom123-dev libstb-dev fonts-dejavu-core)
tests=(ccache clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev python3 librsvg2-bin
  r-base-core r-base-dev r-cran-rcpp r-cran-testthat r-cran-jsonlite r-cran-cli r-cran-knitr r-cran-rmarkdown pandoc
  r-cran-ggplot2 r-cran-tibble r-cran-xml2 r-cran-bh r-cran-generics qpdf poppler-utils devscripts
  man-db groff-base dpkg-dev fakeroot file lintian time dosfstools fusefat
  g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user emscripten nodejs
  g++-mingw-w64-x86-64-posix wine64 make
  chromium chromium-driver python3-selenium optipng)
# The aarch64 build's own libraries, from Debian's arm64 packages (multiarch).
arm64=(libc6:arm64 libstdc++6:arm64 libfmt-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64)

packages=("${build[@]}")
foreign=()
case "${1:-all}" in
  build) ;;
  web) packages+=(emscripten nodejs python3) ;;
  *)
    packages+=("${tests[@]}")
    foreign=("${arm64[@]}")
    ;;
esac
missing=()
for p in "${packages[@]}" "${foreign[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  if [ ${#foreign[@]} -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    dpkg --add-architecture arm64
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  extra=""
  [ ${#foreign[@]} -gt 0 ] && extra=" (the :arm64 ones after: sudo dpkg --add-architecture arm64 && sudo apt-get update)"
  echo "missing packages: ${missing[*]} (install them with: sudo apt-get install ${missing[*]})$extra" >&2
  exit 1
fi

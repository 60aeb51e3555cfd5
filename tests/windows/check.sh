#!/usr/bin/env bash
# The checks of the Windows build, all from this Linux machine:
#  1. the cross build with cmake/mingw-w64-x86_64.cmake and -DBUILD_TESTING=OFF:
#     the library and both batch commands, 64-bit Windows executables that
#     need no DLL beyond those of Windows itself; no dialogue, no test;
#  2. the R package's C++ sources, as configure.win lists them, compiled with
#     MinGW-w64 against R's and Rcpp's headers;
#  3. the batch commands' end-to-end tests under wine against LINUX_BUILD
#     (tests/windows/wine_batch_test.py), in a scratch wine prefix.
#
#   tests/windows/check.sh LINUX_BUILD [WINDOWS_BUILD]    (default build/mingw, made anew)
#
# PROGRAM_RUNNER names wine, as its last word (default: wine64 on PATH, else Debian's
# /usr/lib/wine/wine64); JOBS the compile jobs (default: the processors this
# process may use). The cross compiler runs through ccache when it is there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 LINUX_BUILD [WINDOWS_BUILD]" >&2; exit 2; }
linux_build="$(cd "$1" && pwd)"
windows_build="${2:-$root/build/mingw}"
jobs="${JOBS:-$(nproc)}"
fail() { echo "$0: $*" >&2; exit 1; }

echo "--- cross build for Windows"
rm -rf "$windows_build"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$windows_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$windows_build" -j "$jobs"
tests="$(ctest --test-dir "$windows_build" -N | sed -n 's/^Total Tests: //p')"
[ "$tests" = 0 ] || fail "BUILD_TESTING=OFF, yet the Windows build has $tests tests"
for dialogue in kadris veltor; do
  [ ! -e "$windows_build/$dialogue/$dialogue.exe" ] || fail "the dialogue $dialogue was built for Windows"
done
for command in kadris-batch veltor-batch; do
  exe="$windows_build/batch/$command.exe"
  file -b "$exe" | grep -q '^PE32+ executable (console) x86-64' || fail "$exe: $(file -b "$exe")"
  # A fresh Windows has none of MinGW's DLLs (libstdc++, libgcc, winpthread).
  dlls="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | sort -u | tr '\n' ' ')"
  for dll in $dlls; do
    case "${dll,,}" in
      kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll | user32.dll | advapi32.dll | shell32.dll | ws2_32.dll) ;;
      *) fail "$exe needs $dll, which Windows does not have" ;;
    esac
  done
  echo "$command.exe: $(file -b "$exe" | cut -d, -f1); DLLs: $dlls"
done

echo "--- the R package's sources with MinGW-w64"
r_work="$windows_build/r"
package="$("$root/r/stage.sh" "$r_work")"
(cd "$package" && sh ./configure.win)
rcpp_include="$(Rscript -e 'cat(system.file("include", package = "Rcpp"))')"
[ -n "$rcpp_include" ] || fail "Rcpp is not installed"
# Boost's headers alone, without the build machine's C library beside them.
boost_include="$r_work/boost-include"
mkdir -p "$boost_include"
[ -e "$boost_include/boost" ] || ln -s /usr/include/boost "$boost_include/boost"
make -s -C "$package/src" -j "$jobs" -f Makevars -f "$here/r_sources.mk" objects RCPP_INCLUDE="$rcpp_include" \
  BOOST_INCLUDE="$boost_include"
objects="$(make -s -C "$package/src" -f Makevars -f - print <<<'print: ; @echo $(OBJECTS)')"
count=0
for object in $objects; do
  file -b "$package/src/$object" | grep -q 'x86-64 COFF\|Intel amd64 COFF' || fail "$object: $(file -b "$package/src/$object")"
  count=$((count + 1))
done
echo "$count objects compiled for Windows"

echo "--- the batch commands under wine"
if [ -z "${PROGRAM_RUNNER:-}" ]; then
  # Debian's wine64 starts without a preloader: with the address space laid
  # out at random, about one start in eight thousand cannot map the page wine
  # needs at a fixed address and ends at once with status 1 and no output.
  # Laid out without randomising, it always can.
  PROGRAM_RUNNER="setarch $(uname -m) -R $(command -v wine64 || echo /usr/lib/wine/wine64)"
fi
export PROGRAM_RUNNER
/usr/bin/python3 "$here/wine_batch_test.py" "$linux_build" "$windows_build"

# Compiles the objects that the R package's Makevars names (written by
# configure.win) with MinGW-w64, the compiler of Rtools, against R's headers
# and Rcpp's, the way R's rules build a package on Windows. Read after
# src/Makevars:
#
#   make -C STAGED/src -f Makevars -f tests/windows/r_sources.mk objects RCPP_INCLUDE=...
#
# The build machine's R headers are configured for Linux, whose visibility
# attributes MinGW-w64 ignores with a warning on every Rcpp file: that
# warning (-Wattributes) is left out.
MINGW_CXX ?= x86_64-w64-mingw32-g++-posix
R_INCLUDE ?= /usr/share/R/include
RCPP_INCLUDE ?= $(error RCPP_INCLUDE must name Rcpp's include folder)
# Boost's headers: the folder that holds boost/ (Rtools has them on Windows).
BOOST_INCLUDE ?= $(error BOOST_INCLUDE must name a folder that holds boost/)

objects: $(OBJECTS)

%.o: %.cpp
	$(MINGW_CXX) -std=gnu++20 -I"$(R_INCLUDE)" -DNDEBUG -I"$(RCPP_INCLUDE)" -I"$(BOOST_INCLUDE)" $(PKG_CPPFLAGS) -O2 -Wall -Wno-attributes $(PKG_CXXFLAGS) -c $< -o $@

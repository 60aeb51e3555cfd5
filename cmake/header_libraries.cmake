# The build machine's header-only libraries (CLI11, nlohmann-json, fmt in its
# header-only form, Boost, Random123, stb) for a WebAssembly build and a cross build for
# Windows: only their own folders of headers, linked into a folder of the
# build tree, so that the build machine's C library headers beside them in
# /usr/include stay out of the way of emscripten's or MinGW-w64's. Each
# library's licence notice (its Debian package's copyright file) is linked
# beside its headers, under licences/, for what ships code built from them
# (web/build.sh copies them into the web page's folder).
include_guard(GLOBAL)
set(header_libraries ${CMAKE_BINARY_DIR}/header-libraries)
file(MAKE_DIRECTORY ${header_libraries})
foreach(folder CLI nlohmann fmt boost Random123 stb)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: install libcli11-dev, nlohmann-json3-dev, libfmt-dev, libboost-dev, librandom123-dev and libstb-dev")
  endif()
  if(NOT EXISTS ${header_libraries}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${header_libraries}/${folder} SYMBOLIC)
  endif()
endforeach()
file(MAKE_DIRECTORY ${header_libraries}/licences)
file(GLOB boost_copyright /usr/share/doc/libboost1.*-dev/copyright)
if(boost_copyright)
  list(GET boost_copyright 0 boost_copyright)
else()
  set(boost_copyright /usr/share/doc/libboost1.NN-dev/copyright)
endif()
foreach(notice CLI11=/usr/share/doc/libcli11-dev/copyright json=/usr/share/doc/nlohmann-json3-dev/copyright
               fmt=/usr/share/doc/libfmt-dev/copyright Boost=${boost_copyright}
               Random123=/usr/share/doc/librandom123-dev/copyright stb=/usr/share/doc/libstb-dev/copyright
               DejaVu=/usr/share/doc/fonts-dejavu-core/copyright)
  string(REPLACE "=" ";" notice "${notice}")
  list(GET notice 0 library)
  list(GET notice 1 copyright)
  if(NOT EXISTS ${copyright})
    message(FATAL_ERROR "${copyright}, the licence notice of ${library}, is missing")
  endif()
  if(NOT EXISTS ${header_libraries}/licences/${library})
    file(CREATE_LINK ${copyright} ${header_libraries}/licences/${library} SYMBOLIC)
  endif()
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 INTERFACE ${header_libraries})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${header_libraries})
add_library(Boost::headers INTERFACE IMPORTED GLOBAL)
target_include_directories(Boost::headers INTERFACE ${header_libraries})
add_library(fmt::fmt-header-only INTERFACE IMPORTED GLOBAL)
target_include_directories(fmt::fmt-header-only INTERFACE ${header_libraries})
target_compile_definitions(fmt::fmt-header-only INTERFACE FMT_HEADER_ONLY=1)

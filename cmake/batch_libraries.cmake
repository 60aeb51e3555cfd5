# CLI11, nlohmann-json and fmt for the batch commands: the target's own
# packages when it has them (Linux, macOS, MSYS2), else, in a cross build,
# the build machine's copies of their headers, which serve any target:
# CLI11 and nlohmann-json are header-only, and fmt is used header-only.
# Only those three header folders are made visible, never the build
# machine's system headers.
find_package(CLI11 QUIET)
find_package(nlohmann_json 3 QUIET)
find_package(fmt QUIET)
if(TARGET CLI11::CLI11 AND TARGET nlohmann_json::nlohmann_json AND TARGET fmt::fmt)
  return()
endif()
if(NOT CMAKE_CROSSCOMPILING)
  find_package(CLI11 REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(fmt REQUIRED)
endif()

set(host_headers ${CMAKE_BINARY_DIR}/host_headers)
function(batch_host_headers target header folder)
  # Further arguments: compile definitions that the headers need.
  if(TARGET ${target})
    return()
  endif()
  find_path(found_${folder} ${header} PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT found_${folder})
    message(FATAL_ERROR "${target}: neither the target's package nor the build machine's ${header} was found")
  endif()
  file(COPY ${found_${folder}}/${folder} DESTINATION ${host_headers})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${host_headers})
  target_compile_definitions(${target} INTERFACE ${ARGN})
  message(STATUS "${target}: the build machine's headers (${found_${folder}}/${folder})")
endfunction()
batch_host_headers(CLI11::CLI11 CLI/CLI.hpp CLI)
batch_host_headers(nlohmann_json::nlohmann_json nlohmann/json.hpp nlohmann)
batch_host_headers(fmt::fmt fmt/format-inl.h fmt FMT_HEADER_ONLY=1)

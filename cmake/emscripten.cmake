# WebAssembly build with Debian's emscripten. The programs run under node;
# Debian's emscripten 3.1.6 wants node's fetch switched off and its modules
# on NODE_PATH.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR env NODE_PATH=/usr/share/nodejs node --no-experimental-fetch)

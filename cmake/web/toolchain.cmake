# The browser build: Debian's emscripten, with the libraries cmake/web/deps.sh compiled from
# Debian's sources. web.sh configures with it:
#   cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/web/toolchain.cmake
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# The build's own tests and benchmarks are native programs; the browser's tests are tests/web.
set(BUSGAME_TESTS OFF CACHE BOOL "" FORCE)
set(BUSGAME_BENCH OFF CACHE BOOL "" FORCE)
set(BUSGAME_LINE_TABLES OFF CACHE BOOL "" FORCE)
# -O2: as fast a game as -O3 here for less build time and a smaller download.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)

# The libraries of the browser build, as the same targets the native build finds on the system:
# static libraries made by cmake/web/deps.sh from Debian's source packages, headers-only ones
# linked in from their Debian packages.
set(BUSGAME_WEB_DEPS "${PROJECT_BINARY_DIR}/deps/prefix" CACHE PATH "Libraries built by cmake/web/deps.sh")
if(NOT EXISTS "${BUSGAME_WEB_DEPS}/.sqlite.done")
  message(FATAL_ERROR "No browser libraries in ${BUSGAME_WEB_DEPS}: run cmake/web/deps.sh (web.sh does)")
endif()
set(_web_lib "${BUSGAME_WEB_DEPS}/lib")
set(_web_inc "${BUSGAME_WEB_DEPS}/include")

function(busgame_web_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_web_inc}" INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
busgame_web_library(SQLite::SQLite3 ${_web_lib}/libsqlite3.a)
busgame_web_library(nlohmann_json::nlohmann_json)
busgame_web_library(Threads::Threads)
busgame_web_library(PkgConfig::LIBZIP ${_web_lib}/libzip.a ${_web_lib}/libz.a)
busgame_web_library(PkgConfig::LIBPNG ${_web_lib}/libpng16.a ${_web_lib}/libz.a)
busgame_web_library(PkgConfig::TURBOJPEG ${_web_lib}/libturbojpeg.a)
set(RECAST_INCLUDE_DIR "${_web_inc}/recastnavigation")
set(RECAST_LIB "${_web_lib}/libRecast.a")
set(DETOUR_LIB "${_web_lib}/libDetour.a")
set(DETOUR_CROWD_LIB "${_web_lib}/libDetourCrowd.a")
# The page reads its content from the preloaded package, mounted here.
set(BUSGAME_WEB_CONTENT_DIR "/content")
# What emscripten's C++ library lacks of C++20, supplied from what it has.
include_directories(BEFORE SYSTEM "${CMAKE_CURRENT_LIST_DIR}/include")
# The compiler takes coroutines from std::experimental there, and says so at every coroutine.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The game in a browser page: platform/web's devices (WebGL 2 through the desktop's GLES
# renderer, touch, keys and pads from the page, Web Audio) and the program, linked to
# build-web/busgame.js + busgame.wasm + busgame.data beside the page platform/web/index.html.

# platform/web stands where platform/desktop does, on the whole headless engine; it compiles the
# desktop's OpenGL ES renderer as it is, since WebGL 2 is OpenGL ES 3.0.
get_property(_web_sees GLOBAL PROPERTY BUSGAME_FLOOR_SEES_runtime)
set(_web_folders platform/web platform/desktop)
foreach(f ${_web_sees})
  list(APPEND _web_folders platform/${f})
endforeach()
busgame_stage(web ${_web_folders})
file(GLOB _web_sources CONFIGURE_DEPENDS platform/web/*.cpp)
add_library(platform_web STATIC ${_web_sources}
  platform/desktop/GlesRenderer.cpp platform/desktop/UiAtlas.cpp platform/desktop/Shaders.cpp)
target_include_directories(platform_web PUBLIC "${BUSGAME_FLOORS_DIR}/web")
target_include_directories(platform_web SYSTEM PRIVATE "${BUSGAME_WEB_DEPS}/include")
target_compile_options(platform_web PRIVATE ${BUSGAME_WARNINGS})
target_link_libraries(platform_web PUBLIC platform_runtime)
busgame_precompile(platform_web)

add_executable(busgame-web app/web_main.cpp)
set_target_properties(busgame-web PROPERTIES OUTPUT_NAME busgame SUFFIX ".js")
target_compile_options(busgame-web PRIVATE ${BUSGAME_WARNINGS})
target_include_directories(busgame-web PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(busgame-web PRIVATE game platform_web platform)
set(_web_fonts /usr/share/fonts/truetype/dejavu)
target_link_options(busgame-web PRIVATE
  -sUSE_WEBGL2=1 -sFULL_ES3=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB -sENVIRONMENT=web
  -sFETCH=1 -lidbfs.js -sEXPORTED_FUNCTIONS=_main,_busgame_probe -sEXPORTED_RUNTIME_METHODS=ccall,FS
  --pre-js "${PROJECT_SOURCE_DIR}/platform/web/pre.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${_web_fonts}/DejaVuSans.ttf@/content/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${_web_fonts}/DejaVuSansMono.ttf@/content/fonts/DejaVuSansMono.ttf")
file(GLOB_RECURSE _web_content CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/content/*")
set_property(TARGET busgame-web APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/platform/web/pre.js" ${_web_content})
# The page and what it opens beside the program (the privacy policy is a page of its own there),
# copied again whenever one of them changes.
set(_web_page)
foreach(f platform/web/index.html platform/web/manifest.json content/privacy.html)
  get_filename_component(name "${f}" NAME)
  add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/${name}"
    COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/${f}" "${PROJECT_BINARY_DIR}/${name}"
    DEPENDS "${PROJECT_SOURCE_DIR}/${f}")
  list(APPEND _web_page "${PROJECT_BINARY_DIR}/${name}")
endforeach()
add_custom_target(busgame-web-page DEPENDS ${_web_page})
add_dependencies(busgame-web busgame-web-page)
# emcc's JavaScript optimiser finds Debian's acorn (node-acorn) only through NODE_PATH.
set_property(TARGET busgame-web PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# Unity batches (web.sh turns them on, as test.sh does): the sources that cannot share a batch are
# listed in cmake/Unity.cmake, which also names fuzz/'s; fuzz/ is only configured here, never built.
if(CMAKE_UNITY_BUILD)
  add_subdirectory(fuzz)
  include(cmake/Unity.cmake)
endif()

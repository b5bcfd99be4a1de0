# Installing the game and packaging it as a .deb.
#   cmake --install build --prefix /usr/local    the game in the usual places
#   cd build-release && cpack -G DEB             busgame_<version>_<arch>.deb
# The installed programs find their content in ../share/busgame beside their bin/ folder.
include(GNUInstallDirs)

if(PROJECT_VERSION)
  set(BUSGAME_VERSION ${PROJECT_VERSION})
else()
  set(BUSGAME_VERSION 1.0.0)
endif()
set(BUSGAME_APP_ID com.busgame.citybus)
target_compile_definitions(runner PRIVATE BUSGAME_VERSION="${BUSGAME_VERSION}")

set(BUSGAME_DATA_DEST ${CMAKE_INSTALL_DATADIR}/busgame)

install(TARGETS busgame busgame-headless RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${BUSGAME_DATA_DEST})

# The two UI fonts travel with the game, so it draws its texts whatever fonts the system has.
find_file(BUSGAME_FONT_SANS DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
find_file(BUSGAME_FONT_MONO DejaVuSansMono.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
if(BUSGAME_FONT_SANS AND BUSGAME_FONT_MONO)
  install(FILES ${BUSGAME_FONT_SANS} ${BUSGAME_FONT_MONO} DESTINATION ${BUSGAME_DATA_DEST}/fonts)
  # The fonts' licence asks for its notice to go with every copy.
  if(EXISTS /usr/share/doc/fonts-dejavu-core/copyright)
    install(FILES /usr/share/doc/fonts-dejavu-core/copyright DESTINATION ${BUSGAME_DATA_DEST}/fonts
            RENAME LICENSE)
  endif()
else()
  message(WARNING "DejaVu fonts not found: the installed game will use the system's copies")
endif()

# The icon, drawn from the game's own art at every size a desktop asks for.
add_executable(busgame-icon app/IconMain.cpp)
target_compile_options(busgame-icon PRIVATE ${BUSGAME_WARNINGS})
target_link_libraries(busgame-icon PRIVATE game platform_desktop PkgConfig::LIBPNG)
set(BUSGAME_ICON_SIZES 16 24 32 48 64 128 256 512)
set(BUSGAME_ICON_FILES)
foreach(size ${BUSGAME_ICON_SIZES})
  set(dir ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
  set(png ${dir}/${BUSGAME_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND busgame-icon ${size} ${png}
    DEPENDS busgame-icon
    COMMENT "Drawing the ${size} x ${size} icon" VERBATIM)
  list(APPEND BUSGAME_ICON_FILES ${png})
endforeach()
add_custom_target(busgame_icons ALL DEPENDS ${BUSGAME_ICON_FILES})
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${BUSGAME_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${BUSGAME_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/${BUSGAME_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${BUSGAME_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package: the libraries it links are found by dpkg-shlibdeps; what it opens at run
# time (EGL and GLES through SDL, a Mesa driver, the browser launcher) is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME busgame)
set(CPACK_PACKAGE_VERSION ${BUSGAME_VERSION})
set(CPACK_PACKAGE_VENDOR "Bus Driver developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "City-bus driving game: routes, stations, passengers and traffic lights")
set(CPACK_PACKAGE_DESCRIPTION
    "A single-player 3D city-bus driving game. Drive a bus along its route, stop in the station bays, let passengers board and leave, obey the traffic lights and beat the countdown. Twenty levels, a garage of five buses and a level map.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Bus Driver developers")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(BUSGAME_LOAD_ON_DEMAND)
  # Opened when first needed rather than linked (a window, a download, a picture), so
  # dpkg-shlibdeps cannot see them: the packages of kSdlLibrary, kGlesLibrary, kCurlLibrary and
  # the codecs' (platform/services/CodecLibraries.h).
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libsdl2-2.0-0 (>= 2.24), libgles2, libcurl4 (>= 7.85), \
libzip4 (>= 1.7), libpng16-16 (>= 1.6), libturbojpeg0 (>= 1.5)")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libegl-mesa0, xdg-utils")
include(CPack)

# The package test: builds the .deb, unpacks it into a temporary root and plays a level with the
# installed program, away from this tree.
if(BUSGAME_TESTS)
  find_program(BUSGAME_DPKG_DEB dpkg-deb)
  find_program(BUSGAME_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(BUSGAME_DPKG_DEB AND BUSGAME_DPKG_SHLIBDEPS)
    string(JOIN " " BUSGAME_ICON_SIZES_TEXT ${BUSGAME_ICON_SIZES})
    add_test(NAME package_installs_and_plays
      COMMAND ${PROJECT_SOURCE_DIR}/tests/install/package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND}
              ${BUSGAME_APP_ID} ${BUSGAME_VERSION} "${BUSGAME_ICON_SIZES_TEXT}")
    set_tests_properties(package_installs_and_plays PROPERTIES TIMEOUT 600)
  endif()
endif()

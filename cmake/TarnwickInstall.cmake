# Installation and the Debian package: the programs, the desktop entry, the icon, the AppStream
# metainfo, the manual pages, the systemd unit and the documents. The sources are in dist/.
include(GNUInstallDirs)

set(TARNWICK_APP_ID org.tarnwick.Tarnwick)
set(TARNWICK_MAINTAINER "Tarnwick maintainers <maintainers@users.noreply.c-seed-ccbfa31f.example>")
set(TARNWICK_SCREENSHOT_URL "https://tarnwick.org/screenshots/main-window.jpg"
    CACHE STRING "Address of the screenshot that the AppStream metainfo names (dist/screenshots/)")
set(TARNWICK_SYSTEMD_UNIT_DIR "lib/systemd/system"
    CACHE STRING "Folder of the systemd unit, relative to the install prefix")
set(TARNWICK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tarnwick)

set(tw_dist ${PROJECT_SOURCE_DIR}/dist)
set(tw_gen ${PROJECT_BINARY_DIR}/dist)

# Dates of the release notes: the day of the build, or SOURCE_DATE_EPOCH for a reproducible one.
string(TIMESTAMP TARNWICK_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP TARNWICK_CHANGELOG_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)

install(TARGETS tarnwick tarnwick-detect RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${tw_dist}/${TARNWICK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${tw_dist}/${TARNWICK_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${tw_dist}/${TARNWICK_APP_ID}.metainfo.xml.in
               ${tw_gen}/${TARNWICK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${tw_gen}/${TARNWICK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages: scdoc turns the sources into troff, installed compressed (gzip -n keeps the
# package reproducible). The troff pages stay beside them in the build folder.
find_program(TARNWICK_SCDOC scdoc)
if(NOT TARNWICK_SCDOC)
    message(FATAL_ERROR "scdoc makes the manual pages: install the Debian package scdoc "
                        "(scripts/setup installs everything in scripts/packages.txt)")
endif()
set(tw_manuals)
foreach(page tarnwick.1 tarnwick-detect.1)
    add_custom_command(
        OUTPUT ${tw_gen}/man/${page} ${tw_gen}/man/${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${tw_gen}/man
        COMMAND sh -c "\"$0\" < \"$1\" > \"$2\" && gzip -9n -c \"$2\" > \"$2.gz\""
                ${TARNWICK_SCDOC} ${tw_dist}/man/${page}.scd ${tw_gen}/man/${page}
        DEPENDS ${tw_dist}/man/${page}.scd
        COMMENT "Manual page ${page}"
        VERBATIM)
    list(APPEND tw_manuals ${tw_gen}/man/${page}.gz)
endforeach()
add_custom_target(tarnwick_manuals ALL DEPENDS ${tw_manuals})
install(FILES ${tw_manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The unit names the program by its installed path, which is known only when installing
# (cmake --install --prefix, or CPack's /usr).
install(CODE "
    set(TARNWICK_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TARNWICK_SYSTEMD_UNIT_DIR}/tarnwick-detect@.service\")
    message(STATUS \"Installing: \${unit}\")
    configure_file(\"${tw_dist}/tarnwick-detect@.service.in\" \"\${unit}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit}\")
")

configure_file(${tw_dist}/debian/changelog.in ${tw_gen}/changelog @ONLY)
add_custom_command(
    OUTPUT ${tw_gen}/changelog.gz
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${tw_gen}/changelog ${tw_gen}/changelog.gz
    DEPENDS ${tw_gen}/changelog
    VERBATIM)
add_custom_target(tarnwick_changelog ALL DEPENDS ${tw_gen}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${tw_dist}/debian/copyright ${tw_gen}/changelog.gz
        DESTINATION ${TARNWICK_DOC_DIR})
install(FILES ${tw_dist}/examples/camera.ini ${tw_dist}/examples/camera.conf
        DESTINATION ${TARNWICK_DOC_DIR}/examples)

# The Debian package: scripts/package builds it (cpack -G DEB in the build folder).
# Packaging installs what is built without building everything first (tests, benchmarks):
# scripts/package builds before it packages, and cmake --install never builds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "The Tarnwick developers")
set(CPACK_PACKAGE_CONTACT "${TARNWICK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "video motion detector and recorder for cameras")
# One text (set() with several texts would join them with ";"); CPack indents its lines and
# writes the empty one as " ." for the control file.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tarnwick watches a camera for motion in a box drawn over its live picture. When\n"
    "something moves in the box, or the camera is covered or dazzled, it raises its\n"
    "window, sounds an alarm and records the activity to a video file.\n"
    "\n"
    "The package holds the desktop program and tarnwick-detect, the same detector\n"
    "without a window for servers and scripts, with a systemd unit that runs one\n"
    "detector per camera.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The unit is written by install code that needs the final prefix, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The alarm sound's theme, Qt's native Wayland platform (without it Qt uses XWayland), and Qt's
# own translations (without them the file dialogs and the Yes/No of the Russian texts' boxes stay
# English).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "sound-theme-freedesktop, qt6-wayland, qt6-translations-l10n")
include(CPack)

# SPDX-License-Identifier: GPL-3.0-or-later
# The documentation every installation carries, and the Debian package.
#
# Every installation gets the manual pages and the README, compressed as Debian wants
# them (gzip -9n: no name or time stamp, so a rebuild gives the same bytes). The package
# adds what only a Debian package needs: the copyright file, the changelog and the
# lintian override, in the install component `debian`, which a plain `cmake --install`
# leaves out.
#
# `cpack -G DEB` in the build folder makes velkor_<version>_<arch>.deb from the install
# rules. dpkg-shlibdeps (dpkg-dev) works out the Qt 6 libraries the program links; the
# fonts and libcups are named here because nothing links them.
find_program(VELKOR_GZIP gzip REQUIRED)

# Every page under docs/man, one per program the package installs.
set(velkor_manual_pages velkor.1 velkor-start.1 velkor-export.1)

set(velkor_compressed_docs)
# Writes ${CMAKE_CURRENT_BINARY_DIR}/doc/NAME.gz from SOURCE and puts it in OUTPUT.
function(velkor_compress source name output)
    set(copy ${PROJECT_BINARY_DIR}/doc/${name})
    add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
        COMMAND ${VELKOR_GZIP} -9nf ${copy}
        DEPENDS ${source}
        COMMENT "Compressing ${name}"
        VERBATIM)
    set(${output} ${copy}.gz PARENT_SCOPE)
    set(velkor_compressed_docs ${velkor_compressed_docs} ${copy}.gz PARENT_SCOPE)
endfunction()

foreach(page ${velkor_manual_pages})
    velkor_compress(${PROJECT_SOURCE_DIR}/docs/man/${page} ${page} compressed)
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
velkor_compress(${PROJECT_SOURCE_DIR}/README.md README.md compressed)
install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(debian ${PROJECT_SOURCE_DIR}/resources/debian)
velkor_compress(${debian}/changelog changelog compressed)
install(FILES ${compressed} ${debian}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${debian}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME velkor COMPONENT debian EXCLUDE_FROM_ALL)

add_custom_target(velkor_docs ALL DEPENDS ${velkor_compressed_docs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkor)
set(CPACK_PACKAGE_VENDOR "The velkor developers")
# The project has no mail address yet: the package's lintian override says so.
set(CPACK_PACKAGE_CONTACT "The velkor developers <velkor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "club league administration: results, ranking and cross table")
# Lines of at most 80 characters; an empty line is a paragraph break.
set(CPACK_PACKAGE_DESCRIPTION [=[
velkor keeps an all-play-all club league of a two-player board game: fifteen
players, six games for every pair, three with White and three with Black.

The organiser types the names and the results into a grid, one player at a
time. velkor computes the standings (three points for a win, one for a draw,
ranked by the average per game) and shows and prints the ranking and the cross
table of all results on the default printer; velkor-export publishes them as a
web page, CSV, PDF and JSON.

The whole league is one file of 5,792 bytes in the league folder, ~/velkor
from the desktop menu, which the organiser can back up or hand on. The user
interface is Dutch.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The whole project, and the files only the package carries.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};velkor;ALL;/"
    "${PROJECT_BINARY_DIR};velkor;debian;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcups2 is opened at run time (toolkit/formprint.cpp), so shlibdeps cannot see it;
# qt6-translations-l10n holds Qt's Dutch texts (toolkit/qttranslation.cpp).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libcups2, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")

include(CPack)

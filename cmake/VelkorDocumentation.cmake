# SPDX-License-Identifier: GPL-3.0-or-later
# The documentation every installation carries: the manual pages, compressed as Debian
# wants them (gzip -9n: no name or time stamp, so a rebuild gives the same bytes), and
# the README, the user's manual, with the pictures it shows. The README stays
# uncompressed and its pictures keep their place beside it (docs/), so that a Markdown
# viewer opened on the installed file shows them. The Debian package (debian/) adds its
# copyright file, changelog and lintian override itself.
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
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Every picture README.md links; the installation and package tests follow each of its
# links in the installed tree.
set(velkor_manual_pictures
    main-window.png main-window-2x.png ranking-window.png matrix-window.png
    history-window.png export-phone.png)
list(TRANSFORM velkor_manual_pictures PREPEND ${PROJECT_SOURCE_DIR}/docs/)
install(FILES ${velkor_manual_pictures} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

add_custom_target(velkor_docs ALL DEPENDS ${velkor_compressed_docs})

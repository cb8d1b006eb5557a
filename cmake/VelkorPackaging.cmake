# The Debian package: `cpack -G DEB` in the build folder makes velkor_<version>_<arch>.deb
# from the install rules. dpkg-shlibdeps (dpkg-dev) works out the Qt 6 libraries the
# program links; the fonts and libcups are named here because nothing links them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkor)
set(CPACK_PACKAGE_VENDOR "The velkor developers")
set(CPACK_PACKAGE_CONTACT "The velkor developers <velkor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "club league administration: results, ranking and cross table")
set(CPACK_PACKAGE_DESCRIPTION "velkor keeps an all-play-all club league of a two-player board \
game: 15 players, six games for every pair. It computes the standings and shows and prints \
the ranking and the cross table of all results. Its user interface is Dutch.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcups2 is opened at run time (toolkit/formprint.cpp), so shlibdeps cannot see it;
# qt6-translations-l10n holds Qt's Dutch texts (toolkit/qttranslation.cpp).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libcups2, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")

include(CPack)

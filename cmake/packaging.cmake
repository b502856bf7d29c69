# cpack -G DEB (from the build folder) makes a Debian package of what
# `cmake --install` installs. Its dependencies are read off the libraries the
# game links (dpkg-shlibdeps), plus what it opens at run time: the window
# library (platform/sdl), the fonts and a GLES/EGL driver.
set(CPACK_PACKAGE_NAME ironhaul)
set(CPACK_PACKAGE_VENDOR "Ironhaul developers")
set(CPACK_PACKAGE_CONTACT "Ironhaul developers <dev@ironhaul.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D army truck driving game: short missions against the clock")
set(CPACK_PACKAGE_DESCRIPTION "Army trucks on short missions against the clock, in a Career of missions that
unlock one after the other and a Free ride of checkpoint runs.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ironhaul)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, fonts-dejavu-core, libegl1, libgles2, libgl1-mesa-dri")
include(CPack)

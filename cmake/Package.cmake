# `cpack` in the build folder makes a .deb of what `cmake --install` puts in
# place, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pindora)
set(CPACK_PACKAGE_VENDOR "Pindora developers")
set(CPACK_PACKAGE_CONTACT "Pindora developers" CACHE STRING "Maintainer named in the .deb")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "colouring game with stencil cards and a gradient roller")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Each level is a line-art picture coloured through a sequence of stencil\n cards: the current card leaves part of the picture open and covers the\n rest. Colours used for the first time pay diamonds that buy locked colours.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, but needed: the scene's fonts, Mesa's drivers for drawing, and
# notify-send for the daily reminder.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libnotify-bin")
include(CPack)

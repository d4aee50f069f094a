# The Debian package: `cpack -G DEB` in a configured build folder makes pinkeys_<version>_<arch>.deb.
# Its dependencies are what dpkg-shlibdeps finds for the programs, plus the Qt plugins they load: the
# SVG icon engine for the icon and the X11 platform plugin.
set(PINKEYS_PACKAGE_MAINTAINER "pinkeys maintainers <maintainers@pinkeys.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pinkeys)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PINKEYS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configure the pins of the USB key device 5131:2019")
set(CPACK_PACKAGE_DESCRIPTION [[
pinkeys configures a small USB device that turns up to ten input pins (push
buttons, foot switches, toggle switches, the keys of an infrared remote) into
keyboard, consumer, mouse, absolute-pointer or joystick input, typed strings,
or desktop scripts that pinkeys runs when a pin fires.

The device simulator pinkeys-devsim lets anyone use the tool without the
hardware.]])
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${PINKEYS_PACKAGE_PREFIX})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins")
# Qt's own Chinese texts (the buttons of message boxes and file dialogs).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
# A joystick tester shows what a pin set to joystick input sends.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jstest-gtk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

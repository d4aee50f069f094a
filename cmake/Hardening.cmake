# Optimised builds (the release build the package is made from) get the hardening Debian builds its
# packages with (dpkg-buildflags with hardening=+all): position-independent executables, stack
# protection, checked string and memory functions (which need optimisation), and a read-only relocation
# table bound at start.
set(PINKEYS_HARDENED OFF)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    set(PINKEYS_HARDENED ON)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES C CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
    add_compile_definitions(_FORTIFY_SOURCE=2)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

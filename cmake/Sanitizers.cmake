# With PINKEYS_SANITIZE every target is built and linked with ASan and UBSan; a UBSan finding aborts.
if(PINKEYS_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

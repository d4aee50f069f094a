# pinkeys_add_test(NAME name SOURCES ... LIBS ... [DISPLAY offscreen|x11])
# One QtTest executable registered with CTest. offscreen (the default) runs widget tests on Qt's
# offscreen platform; x11 runs the test under its own Xvfb server through xvfb-run.
set(PINKEYS_LSAN_SUPP ${CMAKE_SOURCE_DIR}/tests/lsan.supp)
function(pinkeys_add_test)
    cmake_parse_arguments(T "" "NAME;DISPLAY;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_DISPLAY)
        set(T_DISPLAY offscreen)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    pinkeys_warnings(${T_NAME})
    set(env "LSAN_OPTIONS=suppressions=${PINKEYS_LSAN_SUPP}:print_suppressions=0"
            "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
            "PINKEYS_BUILD_DIR=${CMAKE_BINARY_DIR}"
            "LC_ALL=C.UTF-8")
    if(T_DISPLAY STREQUAL "x11")
        add_test(NAME ${T_NAME}
                 COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${T_NAME}>)
        list(APPEND env "QT_QPA_PLATFORM=xcb")
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
    if(T_DISPLAY STREQUAL "x11")
        # One X test at a time: xvfb-run -a can give two servers started together the same display, and
        # some tests run a window manager, of which a display takes one.
        set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK x_display)
    endif()
endfunction()

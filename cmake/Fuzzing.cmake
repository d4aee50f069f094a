# With PINKEYS_BUILD_FUZZ every target of the build is compiled with libFuzzer's coverage
# instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer, so that a fuzz target links the
# project's own libraries and the fuzzer still sees the coverage of the code under test. Needs clang;
# fuzz/build.sh configures such a build.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PINKEYS_BUILD_FUZZ needs clang (-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++); "
                        "fuzz/build.sh configures such a build")
endif()
set(PINKEYS_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
add_compile_options(-fsanitize=fuzzer-no-link ${PINKEYS_FUZZ_FLAGS})
add_link_options(${PINKEYS_FUZZ_FLAGS})

# cmake -DOUTPUT=<header> -P BuildDate.cmake
# Writes <header> with the day of the build in the form the compiler writes its build date ("Mar  5 2022",
# a blank before days 1 to 9) as PINKEYS_BUILD_DATE. The file is written only when its content changes,
# so a build on the same day compiles nothing again. SOURCE_DATE_EPOCH, when set, gives the moment of the
# build instead of the clock (reproducible builds).
if(NOT OUTPUT)
    message(FATAL_ERROR "BuildDate.cmake: OUTPUT is not set")
endif()

string(TIMESTAMP year "%Y")
string(TIMESTAMP month "%m")
string(TIMESTAMP day "%d")
set(names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR monthIndex "${month} - 1")
list(GET names ${monthIndex} monthName)
string(REGEX REPLACE "^0" " " day "${day}")

set(content "// Written by every build (cmake/BuildDate.cmake).\n#pragma once\n\n")
string(APPEND content "#define PINKEYS_BUILD_DATE \"${monthName} ${day} ${year}\"\n")

set(old "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
    file(WRITE "${OUTPUT}" "${content}")
endif()

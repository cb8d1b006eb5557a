# SPDX-License-Identifier: GPL-3.0-or-later
# velkor_add_test(NAME SOURCES src... LIBS lib... [LABELS label...] [ENV VAR=value...]
#                 [WRAPPER program args...])
# Builds one test program and registers it with ctest; WRAPPER, when given, is the
# command that runs the test program (for one that needs its own display or bus). Tests
# make their own temporary working folders, since the program keeps its league file in
# the working directory.
function(velkor_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV;WRAPPER" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS})
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -E env ${T_ENV} ${T_WRAPPER} $<TARGET_FILE:${name}>
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()

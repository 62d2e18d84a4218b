# plattwart_add_test(NAME SOURCES... [LIBRARIES ...])
# Builds one QtTest executable linked with Qt Test and LIBRARIES alone, registers it with CTest and runs it on the
# offscreen platform under the C.UTF-8 locale, whatever the machine's; a test
# that checks German formats passes its QLocale itself. Settings go to a folder
# of the build tree, never to the real home.
function(plattwart_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBRARIES})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}-config"
        TIMEOUT 600)
endfunction()

# plattwart_add_x11_test(NAME)
# Registers the test executable NAME once more as NAME_x11, run under Xvfb with
# the xcb platform, where X11's own behaviour (its key bindings, the placing of
# windows) applies; left out where xvfb-run is missing.
function(plattwart_add_x11_test name)
    find_program(XVFB_RUN xvfb-run)
    if(NOT XVFB_RUN)
        return()
    endif()
    add_test(NAME ${name}_x11 COMMAND ${XVFB_RUN} -a -s "-nolisten tcp -noreset" $<TARGET_FILE:${name}>)
    set_tests_properties(${name}_x11 PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=xcb;LC_ALL=C.UTF-8;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}_x11-config"
        TIMEOUT 600)
endfunction()

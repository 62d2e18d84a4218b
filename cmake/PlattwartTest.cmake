# plattwart_add_test(NAME SOURCES... [LIBRARIES ...])
# Builds one QtTest executable linked with Qt Test and LIBRARIES alone, registers it with CTest and runs it on the
# offscreen platform under the C.UTF-8 locale, whatever the machine's; a test
# that checks German formats passes its QLocale itself.
function(plattwart_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBRARIES})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        TIMEOUT 600)
endfunction()

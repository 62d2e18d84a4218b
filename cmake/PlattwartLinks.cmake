# plattwart_forbid_database(TARGET...)
# Fails the configuration when a TARGET links a database library, itself or through any library it links:
# plattwart_database, Qt Sql, SQLite or libpq, as a target or as a file. The check waits until the whole tree
# is configured, so that a link added to the target later, from any folder, counts too.
function(plattwart_forbid_database)
    # A deferred call reads its arguments' variables when it runs: the target's name goes in as text.
    foreach(target IN LISTS ARGN)
        cmake_language(EVAL CODE
            "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL plattwart_check_no_database [[${target}]])")
    endforeach()
endfunction()

# Walks the links of target, and the links those targets pass on, and stops at the first database library.
function(plattwart_check_no_database target)
    set(pending ${target})
    set(seen "")
    while(pending)
        list(POP_FRONT pending item)
        # A static library passes its private links on as $<LINK_ONLY:...>.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${item}")
        if(item MATCHES "plattwart_database|Qt6?::Sql|[Ss][Qq][Ll]ite|PostgreSQL|libpq|(^|/|-l)pq$")
            message(FATAL_ERROR "${target} must link no database library, but links ${item}.")
        endif()
        if(NOT TARGET "${item}")
            continue()
        endif()
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(links "${item}" ${property})
            if(links)
                list(APPEND pending ${links})
            endif()
        endforeach()
    endwhile()
endfunction()

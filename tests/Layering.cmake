cmake_minimum_required(VERSION 3.16)
# The program's folders and what each may include, checked on the sources:
# cmake -DSOURCE_DIR=<src> -P Layering.cmake fails naming every include that
# breaks a rule.  The data steps (db, browse, edit, file) include nothing of
# the toolkit and nothing of the window; no folder reaches a folder above it,
# so no two folders include each other.
set(allowed_app browse db edit file widgets)
set(allowed_widgets browse)
set(allowed_browse db)
set(allowed_edit db)
set(allowed_db)
set(allowed_file)
set(without_toolkit browse db edit file)

set(faults "")
foreach(folder app widgets browse edit db file)
    file(GLOB sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        list(APPEND faults "${folder}: no sources found under ${SOURCE_DIR}")
    endif()
    foreach(source ${sources})
        file(STRINGS ${source} includes REGEX "^#include [<\"]")
        foreach(line ${includes})
            if(line MATCHES "^#include \"([a-z]+)/" AND NOT CMAKE_MATCH_1 STREQUAL folder)
                if(NOT CMAKE_MATCH_1 IN_LIST allowed_${folder})
                    list(APPEND faults "${source}: ${line} (${folder} may not include ${CMAKE_MATCH_1})")
                endif()
            elseif(line MATCHES "^#include <FL/" AND folder IN_LIST without_toolkit)
                list(APPEND faults "${source}: ${line} (a data step includes no toolkit header)")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "${text}")
endif()

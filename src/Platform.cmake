# What differs between the Linux and the Windows build of the program.
#
# A source named *Posix.cpp is built on Linux only, one named *Windows.cpp
# on Windows only: the two sides of one header (the backup copy, the window
# icon, large arrays).  The command line needs none: the toolkit's WinMain
# hands main its words in UTF-8.  Bringing an Access file over runs the
# Linux database tool and stays out of the Windows build, where Microsoft's
# driver opens the file directly (app/AccessImportWindowWindows.cpp says so).
# The labels window prints with the print library (cairo, libzint, CUPS),
# which is built for Linux only; on Windows its button says so
# (app/LabelsWindowWindows.cpp).
#
# Sets FLTK_LIBRARIES (the toolkit with what it needs), RACKBOOK_ODBC (the
# driver manager: unixODBC, or Windows' odbc32) and RACKBOOK_PRINT (the print
# library, or nothing on Windows).
set(RACKBOOK_LINUX_ONLY_SOURCES file/AccessImport.cpp app/AccessImportWindow.cpp
    app/LabelsWindow.cpp app/LabelsContent.cpp app/LabelPreview.cpp)

if(WIN32)
    # FLTK built from its source by scripts/build-windows.sh: headers and
    # static libraries in RACKBOOK_FLTK_DIR, and the Windows libraries they
    # call.
    set(RACKBOOK_FLTK_DIR "" CACHE PATH "FLTK for Windows: include/ and lib/")
    if(NOT EXISTS "${RACKBOOK_FLTK_DIR}/lib/libfltk.a")
        message(FATAL_ERROR "no FLTK for Windows in '${RACKBOOK_FLTK_DIR}' (scripts/build-windows.sh)")
    endif()
    add_library(rackbook_fltk INTERFACE)
    target_include_directories(rackbook_fltk SYSTEM INTERFACE ${RACKBOOK_FLTK_DIR}/include)
    foreach(library fltk_images fltk_png fltk_jpeg fltk_z fltk)
        target_link_libraries(rackbook_fltk INTERFACE ${RACKBOOK_FLTK_DIR}/lib/lib${library}.a)
    endforeach()
    target_link_libraries(rackbook_fltk INTERFACE comctl32 comdlg32 shell32 ole32 oleaut32 uuid
                          ws2_32 winspool gdi32 user32 kernel32)
    set(FLTK_LIBRARIES rackbook_fltk)
    set(RACKBOOK_ODBC odbc32)
    set(RACKBOOK_PRINT "")
    # FLTK 1.3's headers tell Windows by WIN32, which the compiler leaves out
    # in strict C++17; localtime_r of mingw-w64's C library.
    add_compile_definitions(WIN32 _POSIX_THREAD_SAFE_FUNCTIONS)
else()
    find_library(FLTK_LIBRARY fltk REQUIRED)
    find_library(FLTK_IMAGES_LIBRARY fltk_images REQUIRED)
    find_package(X11 REQUIRED)
    find_package(ZLIB REQUIRED)
    set(FLTK_LIBRARIES ${FLTK_IMAGES_LIBRARY} ${FLTK_LIBRARY} ${X11_LIBRARIES} ZLIB::ZLIB)
    set(RACKBOOK_ODBC PkgConfig::ODBC)
    set(RACKBOOK_PRINT rackbook_print)
endif()

# Drops from the list variable named `list_name` (absolute paths under src/)
# the files of the other platform.
function(rackbook_platform_sources list_name)
    set(kept)
    foreach(source ${${list_name}})
        file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${source})
        if(WIN32 AND (source MATCHES "Posix\\.cpp$" OR relative IN_LIST RACKBOOK_LINUX_ONLY_SOURCES))
            continue()
        elseif(NOT WIN32 AND source MATCHES "Windows\\.cpp$")
            continue()
        endif()
        list(APPEND kept ${source})
    endforeach()
    set(${list_name} ${kept} PARENT_SCOPE)
endfunction()

# The program's executable: on Windows a GUI program with its icon built in,
# linked statically (the C++ and C runtime, threads, the toolkit), so that it
# needs nothing but Windows' own DLLs.
function(rackbook_platform_program target)
    if(WIN32)
        set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON
                              RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
        target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/app/rackbook.rc)
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++
                            $<$<CONFIG:Release>:-s>)
    endif()
endfunction()

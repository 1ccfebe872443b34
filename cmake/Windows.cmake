# The parts of the Windows build: the storage and grids libraries that the
# program links, the program, and its installer and .zip (packaging/windows).
# The driver, the tool, the tests and the Debian packages are Linux builds.
set(CMAKE_INSTALL_BINDIR .)

# Boost's header-only libraries (storage's exact decimals) are the same for
# every target: the host's headers (Debian's libboost-dev), seen through a
# folder that holds them alone, since the host's /usr/include is no place
# for a Windows compiler to look.
find_path(RACKBOOK_HOST_BOOST boost/multiprecision/cpp_int.hpp PATHS /usr/include
          NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT RACKBOOK_HOST_BOOST)
    message(FATAL_ERROR "Boost's headers are missing (install libboost-dev)")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-boost)
file(CREATE_LINK ${RACKBOOK_HOST_BOOST}/boost ${CMAKE_BINARY_DIR}/host-boost/boost SYMBOLIC)
include_directories(SYSTEM ${CMAKE_BINARY_DIR}/host-boost)

foreach(part storage grids src packaging/windows)
    add_subdirectory(${part})
endforeach()

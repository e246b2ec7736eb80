# CLI11, the header-only command-line parser kolvane-cli defines its options with (Debian: libcli11-dev).
#
# Its headers live in /usr/include beside every other library's. A cross compiler must not see that folder (it would
# pick up the build machine's C library headers), so the CLI folder alone is copied into the build folder at
# configure time and the target kolvane_cli11 puts only that copy on the include path, for every build alike.
find_path(KOLVANE_CLI11_INCLUDE_DIR CLI/CLI.hpp
  HINTS /usr/include /usr/local/include
  NO_CMAKE_FIND_ROOT_PATH
  DOC "The folder holding CLI11's CLI/CLI.hpp")
if(NOT KOLVANE_CLI11_INCLUDE_DIR)
  message(FATAL_ERROR "CLI11 not found: install libcli11-dev (scripts/setup.sh) or set KOLVANE_CLI11_INCLUDE_DIR")
endif()

set(_kolvane_cli11_copy ${CMAKE_BINARY_DIR}/third_party/cli11)
file(GLOB _kolvane_cli11_headers ${KOLVANE_CLI11_INCLUDE_DIR}/CLI/*.hpp)
file(COPY ${_kolvane_cli11_headers} DESTINATION ${_kolvane_cli11_copy}/CLI)
# A change to an installed header copies them again at the next build.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_kolvane_cli11_headers})

add_library(kolvane_cli11 INTERFACE)
target_include_directories(kolvane_cli11 SYSTEM INTERFACE ${_kolvane_cli11_copy})

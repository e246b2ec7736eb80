# cpp-httplib, the HTTP server under kolvane-web, as one target for every build: kolvane_httplib.
# Linux links Debian's libcpp-httplib-dev (its httplib.h declares, libcpp-httplib.so holds the code, built with TLS).
# The Windows cross build compiles the header-only httplib.h kept in third_party/cpp-httplib (the same version,
# without TLS): Debian builds its library for Linux only.
if(WIN32)
  add_subdirectory(${PROJECT_SOURCE_DIR}/third_party/cpp-httplib ${PROJECT_BINARY_DIR}/third_party/cpp-httplib-build)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KOLVANE_CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  add_library(kolvane_httplib INTERFACE)
  target_link_libraries(kolvane_httplib INTERFACE PkgConfig::KOLVANE_CPPHTTPLIB)
endif()

# cpp-httplib for the Windows cross build: the target kolvane_httplib, the header-only httplib.h kept in
# third_party/cpp-httplib (the version Debian packages, without TLS), with winsock. Debian builds its
# libcpp-httplib for Linux only; the Linux build links that library itself (web/CMakeLists.txt, when no
# kolvane_httplib target is there).
if(WIN32)
  add_subdirectory(${PROJECT_SOURCE_DIR}/third_party/cpp-httplib ${PROJECT_BINARY_DIR}/third_party/cpp-httplib-build)
endif()

# xxHash, the archive's content hash, as one target for every build: kolvane_xxhash.
# Linux links Debian's libxxhash, which picks SSE2, AVX2 or AVX-512 at run time (xxh_x86dispatch.h). The Windows
# cross build compiles Debian's xxhash.h header-only (XXH_INLINE_ALL, the portable code without the dispatcher):
# the header alone is copied into the build folder, as for CLI11, since a cross compiler must not see /usr/include.
# Both give the same hash values; only the speed differs.
if(WIN32)
  find_path(KOLVANE_XXHASH_INCLUDE_DIR xxhash.h
    HINTS /usr/include /usr/local/include
    NO_CMAKE_FIND_ROOT_PATH
    DOC "The folder holding xxHash's xxhash.h")
  if(NOT KOLVANE_XXHASH_INCLUDE_DIR)
    message(FATAL_ERROR "xxHash not found: install libxxhash-dev (scripts/setup.sh) or set KOLVANE_XXHASH_INCLUDE_DIR")
  endif()
  set(_kolvane_xxhash_copy ${CMAKE_BINARY_DIR}/third_party/xxhash)
  file(COPY ${KOLVANE_XXHASH_INCLUDE_DIR}/xxhash.h DESTINATION ${_kolvane_xxhash_copy})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KOLVANE_XXHASH_INCLUDE_DIR}/xxhash.h)
  add_library(kolvane_xxhash INTERFACE)
  target_include_directories(kolvane_xxhash SYSTEM INTERFACE ${_kolvane_xxhash_copy})
  target_compile_definitions(kolvane_xxhash INTERFACE XXH_INLINE_ALL)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
  add_library(kolvane_xxhash INTERFACE)
  target_link_libraries(kolvane_xxhash INTERFACE PkgConfig::XXHASH)
endif()

# Sources kept in third_party/ for the Windows build, where Debian's libraries are out of a cross compiler's reach.
# Each file is held to the SHA-256 its folder's README.md records before anything is built from it, so a file that
# was edited or damaged stops the configuration with a message instead of going into a program.
function(kolvane_check_sha256 file expected)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing: see the README.md beside it for where it comes from")
  endif()
  file(SHA256 "${file}" actual)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${file} is not the file third_party/ records: its SHA-256 is ${actual}, expected "
                        "${expected}. Fetch it again as the README.md beside it says; do not edit it.")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
endfunction()

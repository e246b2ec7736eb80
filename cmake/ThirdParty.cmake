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

# Unpacks the files named (paths inside archive) of a published archive kept in third_party/ into folder, flat,
# after holding the archive to its recorded SHA-256; each unpacked file is then held to its own. files and sums are
# lists of the same length. The archive is kept as it was published, so nothing of it is ever edited in place.
function(kolvane_unpack archive archive_sha256 folder files sums)
  kolvane_check_sha256("${archive}" "${archive_sha256}")
  set(_scratch "${CMAKE_BINARY_DIR}/third_party/unpack-${PROJECT_NAME}")
  file(REMOVE_RECURSE "${_scratch}")
  file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${_scratch}" PATTERNS ${files})
  file(MAKE_DIRECTORY "${folder}")
  foreach(_file _sum IN ZIP_LISTS files sums)
    get_filename_component(_name "${_file}" NAME)
    file(COPY_FILE "${_scratch}/${_file}" "${folder}/${_name}" ONLY_IF_DIFFERENT)
    kolvane_check_sha256("${folder}/${_name}" "${_sum}")
  endforeach()
  file(REMOVE_RECURSE "${_scratch}")
endfunction()

# Installation and the Debian package.
include(GNUInstallDirs)

foreach(program kolvane kolvane-cli kolvane-mkdemo kolvane-web)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

if(TARGET kolvane)
  install(FILES res/kolvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES res/icons/kolvane_${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kolvane.png)
  endforeach()
  install(FILES res/kolvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
# The manual page carries the version of the build (@PROJECT_VERSION@ in its source).
configure_file(res/kolvane-cli.1 ${PROJECT_BINARY_DIR}/kolvane-cli.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kolvane-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kolvane <kolvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Log viewer and player for VORKEN receiver recordings")
set(CPACK_PACKAGE_DESCRIPTION "Kolvane proves a WAV file is a VORKEN receiver recording, decodes the transmission log hidden in its samples, lets the user filter it, export it to CSV and play each transmission's audio.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libsqlite3-0, libxxhash0, libcpp-httplib0.11, libssl3, libqt6core6, libqt6gui6, libqt6widgets6, libqt6multimedia6, qt6-qpa-plugins, libpulse0, fonts-dejavu-core, fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
include(CPack)

# The window program: the dialogs, their templates and resources, and the seams the tests replace.
qt_add_resources(kolvane_gui_resources ${PROJECT_SOURCE_DIR}/res/kolvane.qrc)

add_library(kolvane_gui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AboutDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Kolvane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KolvaneDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogRow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtFileChooser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtMessageBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WaitDlg.cpp
  ${PROJECT_SOURCE_DIR}/res/DialogTemplates.cpp
  ${PROJECT_SOURCE_DIR}/res/StringTable.cpp
  ${kolvane_gui_resources}
)
target_include_directories(kolvane_gui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kolvane_gui PUBLIC kolvane_core kolvane_audio_qt Qt6::Widgets kolvane_options)

add_executable(kolvane ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(kolvane PRIVATE kolvane_gui)

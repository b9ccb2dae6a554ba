# The Windows programs' icon and version resources: the icon made from the same pictures as the
# Linux package's theme icons.
set(windows_folder ${CMAKE_BINARY_DIR}/windows)
set(ICON ${windows_folder}/kesta9-uc.ico)
set(pictures)
foreach(size 16x16 24x24 32x32 48x48 64x64 128x128 256x256)
  list(APPEND pictures ${PROJECT_SOURCE_DIR}/packaging/icons/${size}/kesta9-uc.png)
endforeach()
add_custom_command(OUTPUT ${ICON}
  COMMAND ${PROJECT_SOURCE_DIR}/tools/windows/make-ico ${ICON} ${pictures}
  DEPENDS ${pictures} ${PROJECT_SOURCE_DIR}/tools/windows/make-ico
  COMMENT "Making the programs' Windows icon")
add_custom_target(kesta_windows_icon DEPENDS ${ICON})

foreach(entry "kesta9-uc;KESTA-9 UC, the user cells of the KESTA-9 density meter"
              "kesta9-uc-cli;KESTA-9 UC command line")
  list(GET entry 0 PROGRAM)
  list(GET entry 1 DESCRIPTION)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/program.rc.in ${windows_folder}/${PROGRAM}.rc @ONLY)
  target_sources(${PROGRAM} PRIVATE ${windows_folder}/${PROGRAM}.rc)
  set_source_files_properties(${windows_folder}/${PROGRAM}.rc PROPERTIES OBJECT_DEPENDS ${ICON})
  add_dependencies(${PROGRAM} kesta_windows_icon)
  # The same bytes from the same sources: no link time in the executable's header.
  target_link_options(${PROGRAM} PRIVATE -Wl,--no-insert-timestamp)
endforeach()

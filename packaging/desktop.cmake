# Desktop entries, AppStream metainfo and the hicolor icons of the two windows.
find_program(RSVG_CONVERT_EXECUTABLE rsvg-convert REQUIRED)
set(icon_sizes 16 24 32 48 64 128 256)
set(icon_files)

foreach(app talso-fan kiv-tarvo)
  if(app STREQUAL "talso-fan")
    set(id ${TALSO_FAN_DESKTOP_ID})
    set(component talso_fan)
  else()
    set(id ${KIV_TARVO_DESKTOP_ID})
    set(component kiv_tarvo)
  endif()
  configure_file(${app}.desktop.in ${generated}/${id}.desktop @ONLY)
  configure_file(${app}.metainfo.xml.in ${generated}/${id}.metainfo.xml @ONLY)
  install(FILES ${generated}/${id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT ${component})
  install(FILES ${generated}/${id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT ${component})
  install(FILES icons/${app}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${id}.svg COMPONENT ${component})
  foreach(size ${icon_sizes})
    set(png ${generated}/icons/${size}/${id}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}
      COMMAND ${RSVG_CONVERT_EXECUTABLE} --width ${size} --height ${size} --output ${png}
              ${CMAKE_CURRENT_SOURCE_DIR}/icons/${app}.svg
      DEPENDS icons/${app}.svg
      VERBATIM)
    list(APPEND icon_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT ${component})
  endforeach()
endforeach()
add_custom_target(package_icons ALL DEPENDS ${icon_files})

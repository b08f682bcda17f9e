# Manual pages. A companion's page is made from its own --help, so the two cannot disagree;
# the windows, which take no arguments, have a short page of their own.
find_program(HELP2MAN_EXECUTABLE help2man REQUIRED)
find_program(PANDOC_EXECUTABLE pandoc REQUIRED)
set(manual_files)

function(manual_from_help target component summary)
  set(page ${generated}/man/${target}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/man
    # --help only prints; the simulated board keeps the service tool off real devices.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 KIV_TARVO_BRIDGE=sim
            ${HELP2MAN_EXECUTABLE} --no-info --section=1 --name=${summary}
            --version-string=${PROJECT_VERSION} --source=${PACKAGE_VENDOR}
            --output=${page} $<TARGET_FILE:${target}>
    COMMAND ${GZIP_EXECUTABLE} -9nf ${page}
    DEPENDS ${target}
    VERBATIM)
  set(manual_files ${manual_files} ${page}.gz PARENT_SCOPE)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

function(manual_from_markdown program component)
  set(page ${generated}/man/${program}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/man
    COMMAND ${PANDOC_EXECUTABLE} --standalone --from markdown --to man
            --metadata title=${program} --metadata section=1
            "--metadata=footer:${program} ${PROJECT_VERSION}" --metadata date=${PACKAGE_RELEASE_DATE}
            --output ${page} ${CMAKE_CURRENT_SOURCE_DIR}/man/${program}.1.md
    COMMAND ${GZIP_EXECUTABLE} -9nf ${page}
    DEPENDS man/${program}.1.md
    VERBATIM)
  set(manual_files ${manual_files} ${page}.gz PARENT_SCOPE)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

manual_from_help(talso_fan_cli talso_fan "the Wi-Fi room fan remote without its window")
manual_from_help(fan_simulator talso_fan "a simulated Wi-Fi room fan on UDP")
manual_from_help(kiv_tarvo_cli kiv_tarvo "the Tarvo controller's service tool without its window")
manual_from_help(board_simulator kiv_tarvo "the simulated Tarvo board on a pseudo-terminal")
manual_from_markdown(Talso_Fan talso_fan)
manual_from_markdown(Kiv_Tarvo_SW kiv_tarvo)
if(TARGET talso_fan_mqtt)
  manual_from_help(talso_fan_mqtt talso_fan "the Wi-Fi room fans' bridge to home automation over MQTT")
endif()
add_custom_target(package_manuals ALL DEPENDS ${manual_files})

# Bash completion of the two companions' commands and options, loaded on demand by name.
install(FILES completions/talso_fan_cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        COMPONENT talso_fan)
install(FILES completions/kiv_tarvo_cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        COMPONENT kiv_tarvo)

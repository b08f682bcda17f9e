# Debian packages through CPack: talso-fan and kiv-tarvo, their dependencies computed from the
# binaries by dpkg-shlibdeps, their version the project's.
string(TIMESTAMP PACKAGE_YEAR "%Y" UTC)

foreach(component talso_fan kiv_tarvo)
  string(REPLACE "_" "-" DEB_PACKAGE ${component})
  set(doc ${generated}/doc/${DEB_PACKAGE})
  configure_file(debian/copyright.in ${doc}/copyright @ONLY)
  configure_file(debian/changelog.in ${doc}/changelog @ONLY)
  add_custom_command(
    OUTPUT ${doc}/changelog.gz
    COMMAND ${GZIP_EXECUTABLE} -9nkf ${doc}/changelog
    DEPENDS ${doc}/changelog
    VERBATIM)
  list(APPEND changelogs ${doc}/changelog.gz)
  install(FILES ${doc}/copyright ${doc}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${DEB_PACKAGE} COMPONENT ${component})
endforeach()
add_custom_target(package_changelogs ALL DEPENDS ${changelogs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talso-kiv-tarvo)
set(CPACK_PACKAGE_VENDOR ${PACKAGE_VENDOR})
set(CPACK_PACKAGE_CONTACT ${PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL talso_fan kiv_tarvo)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PACKAGE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_TALSO_FAN_PACKAGE_NAME talso-fan)
set(CPACK_DEBIAN_TALSO_FAN_PACKAGE_SECTION utils)
set(fan_companions "talso_fan_cli, the same work on the command line for
scripts, and fan_simulator, a simulated fan for trying both without one.")
if(TARGET talso_fan_mqtt)
  set(fan_companions "talso_fan_cli, the same work on the command line for
scripts, talso_fan_mqtt, which keeps the fans on an MQTT broker for home
automation (with its systemd unit), and fan_simulator, a simulated fan.")
endif()
set(CPACK_DEBIAN_TALSO_FAN_DESCRIPTION "remote control for Wi-Fi room fans
Talso Fan keeps a list of Wi-Fi room fans and shows and changes the state of
the selected one over UDP: power, boost, speed, sensors, operating modes,
timers, the fan's Wi-Fi settings and firmware version.
.
The package also holds ${fan_companions}")

# The windows choose their fonts by family at run time, which no tool sees in the binaries.
set(CPACK_DEBIAN_TALSO_FAN_PACKAGE_RECOMMENDS "fonts-open-sans, fonts-noto-cjk")
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/talso-fan-mqtt.service)
  set(CPACK_DEBIAN_TALSO_FAN_PACKAGE_CONTROL_EXTRA
      ${CMAKE_CURRENT_SOURCE_DIR}/debian/talso-fan/postinst
      ${CMAKE_CURRENT_SOURCE_DIR}/debian/talso-fan/prerm
      ${CMAKE_CURRENT_SOURCE_DIR}/debian/talso-fan/postrm)
endif()

set(CPACK_DEBIAN_KIV_TARVO_PACKAGE_NAME kiv-tarvo)
set(CPACK_DEBIAN_KIV_TARVO_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_KIV_TARVO_DESCRIPTION "service tool for the Tarvo ventilation controller
Kiv_Tarvo_SW reaches an STM32-based ventilation controller through its
CP210x USB-to-UART bridge: it switches the bridge's driver mode, writes new
firmware through the STM32 bootloader, reads, writes, saves and loads the
controller's configuration and calibrates its fans.
.
The package also holds kiv_tarvo_cli for production lines and scripts,
board_simulator, the technician's manual and the udev rule that gives the
bridge to the logged-in user.")
set(CPACK_DEBIAN_KIV_TARVO_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_DEBIAN_KIV_TARVO_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/kiv-tarvo/postinst
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/kiv-tarvo/postrm)

include(CPack)

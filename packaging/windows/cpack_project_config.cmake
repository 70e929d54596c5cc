# Read by cpack once per generator in the Windows builds.
if(CPACK_GENERATOR STREQUAL "NSIS" AND CPACK_QUORVANE_NO_INSTALLER)
  message(FATAL_ERROR "No installer from this build: ${CPACK_QUORVANE_NO_INSTALLER}")
endif()

# Read by cpack once per generator in the Windows builds.
if(CPACK_GENERATOR STREQUAL "NSIS")
  if(CPACK_QUORVANE_NO_INSTALLER)
    message(FATAL_ERROR "No installer from this build: ${CPACK_QUORVANE_NO_INSTALLER}")
  endif()
  # One installer for both architectures, so its name names neither.
  set(CPACK_PACKAGE_FILE_NAME quorvane-${CPACK_PACKAGE_VERSION}-setup)
  # The 32-bit programs, stripped as cpack strips the 64-bit ones, in a
  # folder of their own beside cpack's staging folder.
  set(CPACK_QUORVANE_WIN32_FILES
    "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/win32-programs")
  file(REMOVE_RECURSE "${CPACK_QUORVANE_WIN32_FILES}")
  execute_process(
    COMMAND "${CPACK_QUORVANE_CMAKE}" --install "${CPACK_QUORVANE_WIN32_BUILD_DIR}"
      --prefix "${CPACK_QUORVANE_WIN32_FILES}" --strip
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR
      "cannot take the 32-bit programs from ${CPACK_QUORVANE_WIN32_BUILD_DIR}: ${output}")
  endif()
  foreach(program quorvane.exe quorvane-cli.exe)
    if(NOT EXISTS "${CPACK_QUORVANE_WIN32_FILES}/${program}")
      message(FATAL_ERROR
        "${CPACK_QUORVANE_WIN32_BUILD_DIR} has no 32-bit ${program}; build it first")
    endif()
  endforeach()
endif()

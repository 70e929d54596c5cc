# Converts tests/data/<CASE>.lst with the real console program in a scratch
# folder and compares the map byte for byte with tests/data/<CASE>.map.
# Arguments: CLI, DATA_DIR, WORK_DIR, CASE; optional: EMULATOR, the program
# that runs CLI (Wine for a Windows build, qemu-user for a Linux build for
# another machine), SYSTEM, win32 for a Windows build, whose paths Wine
# names, FOLDER, the folder below WORK_DIR that holds the listing (default
# .), and PASSING: word (default) passes the path as one word, split as
# several words, cut at its blanks. With
# STDOUT=/dev/full the progress lines cannot be written, and the run must
# fail without writing a map.
if(NOT FOLDER)
  set(FOLDER .)
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/${FOLDER}")
file(COPY "${DATA_DIR}/${CASE}.lst" DESTINATION "${WORK_DIR}/${FOLDER}")

# The path as the program sees it: a Windows program under Wine gets the
# folder's Windows name.
set(base "${WORK_DIR}/${FOLDER}/${CASE}")
if(FOLDER STREQUAL ".")
  set(base "${WORK_DIR}/${CASE}")
endif()
if(EMULATOR AND SYSTEM STREQUAL "win32")
  # Through the same loader: Debian's winepath starts Wine's 32-bit one,
  # which not every machine can run.
  execute_process(COMMAND ${EMULATOR} winepath -w "${WORK_DIR}"
    OUTPUT_VARIABLE windows_dir OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR windows_dir STREQUAL "")
    message(FATAL_ERROR "winepath -w ${WORK_DIR} failed")
  endif()
  set(base "${windows_dir}\\${CASE}")
  if(NOT FOLDER STREQUAL ".")
    set(base "${windows_dir}\\${FOLDER}\\${CASE}")
  endif()
endif()
set(argument "${base}.asm")
if(PASSING STREQUAL "split")
  string(REPLACE " " ";" argument "${argument}")
endif()

if(STDOUT)
  execute_process(
    COMMAND ${EMULATOR} "${CLI}" ${argument}
    OUTPUT_FILE "${STDOUT}"
    RESULT_VARIABLE status
    ERROR_VARIABLE err)
  if(NOT status EQUAL 1)
    message(FATAL_ERROR "exit status ${status} with stdout to ${STDOUT}")
  endif()
  if(NOT err STREQUAL "quorvane-cli: cannot write to standard output\n")
    message(FATAL_ERROR "unexpected diagnostic:\n${err}")
  endif()
  if(EXISTS "${WORK_DIR}/${FOLDER}/${CASE}.map")
    message(FATAL_ERROR "a map was written although the run failed")
  endif()
  return()
endif()

execute_process(
  COMMAND ${EMULATOR} "${CLI}" ${argument}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}: ${err}")
endif()
set(expected_out "PASS 1 >>>>>>>>>>>>>\n Loading ${base}.lst\n Output: ${base}.map\n")
if(NOT out STREQUAL expected_out)
  message(FATAL_ERROR "unexpected output:\n${out}\nexpected:\n${expected_out}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E compare_files
          "${DATA_DIR}/${CASE}.map" "${WORK_DIR}/${FOLDER}/${CASE}.map"
  RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the map of ${CASE} in ${WORK_DIR}/${FOLDER} differs from ${DATA_DIR}/${CASE}.map")
endif()

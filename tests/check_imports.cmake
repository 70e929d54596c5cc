# Checks that each of PROGRAMS is a console program (or with SUBSYSTEM=windows
# a GUI program) for the expected machine that imports only DLLs every Windows
# installation has, so that the .exe alone can be copied anywhere: no
# libstdc++, libgcc or winpthread DLL. A 32-bit program must also be large
# address aware, so that it has 4 GiB of address space on 64-bit Windows.
# Arguments: OBJDUMP, PROGRAMS (a list), FORMAT (pei-x86-64 or pei-i386),
# SUBSYSTEM (console, the default, or windows).
cmake_minimum_required(VERSION 3.22)
if(SUBSYSTEM STREQUAL "windows")
  set(subsystem_code 00000002)
  set(subsystem_name "a GUI")
else()
  set(subsystem_code 00000003)
  set(subsystem_name "a console")
endif()
set(system_dlls
  advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll
  msvcrt.dll ole32.dll shell32.dll shlwapi.dll user32.dll)
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND "${OBJDUMP}" -p "${program}"
    RESULT_VARIABLE status OUTPUT_VARIABLE headers ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${program} failed: ${err}")
  endif()
  if(NOT headers MATCHES "file format ${FORMAT}\n")
    message(FATAL_ERROR "${program} is not ${FORMAT}")
  endif()
  if(NOT headers MATCHES "Subsystem[\t ]+${subsystem_code}")
    message(FATAL_ERROR "${program} is not ${subsystem_name} program")
  endif()
  if(FORMAT STREQUAL "pei-i386" AND NOT headers MATCHES "large address aware")
    message(FATAL_ERROR "${program} is not large address aware")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
  if(NOT imports)
    message(FATAL_ERROR "no imports found in ${program}")
  endif()
  foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST system_dlls)
      message(FATAL_ERROR "${program} imports ${dll}, which Windows lacks")
    endif()
  endforeach()
  message(STATUS "${program}: ${imports}")
endforeach()

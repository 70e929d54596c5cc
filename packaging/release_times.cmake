# Run by cpack once it has installed what it packs into its staging folder:
# every file there takes the time of SOURCE_DATE_EPOCH (the last commit's, as
# make sets it), so a package that records file times, such as the Windows
# installer, holds the same bytes whenever it is built. The installer also
# packs the 32-bit programs, from a folder of their own.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
set(staged)
foreach(folder IN ITEMS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}"
                        "${CPACK_QUORVANE_WIN32_FILES}")
  if(folder AND IS_DIRECTORY "${folder}")
    file(GLOB_RECURSE files LIST_DIRECTORIES true "${folder}/*")
    list(APPEND staged ${files})
  endif()
endforeach()
if(staged)
  execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" -- ${staged}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot set the time of the files to pack")
  endif()
endif()

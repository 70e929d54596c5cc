# Run by cpack once it has installed what it packs into its staging folder:
# every file there takes the time of SOURCE_DATE_EPOCH (the last commit's, as
# make sets it), so a package that records file times, such as the Windows
# installer, holds the same bytes whenever it is built.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES true
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
if(staged)
  execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" -- ${staged}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot set the time of the files to pack")
  endif()
endif()

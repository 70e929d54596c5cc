# Checks that each of PROGRAMS carries a manifest declaring it aware of long
# paths: without it, Windows 10 and later hold it to MAX_PATH even where long
# paths are enabled. Arguments: PROGRAMS (a list).
cmake_minimum_required(VERSION 3.22)
foreach(program IN LISTS PROGRAMS)
  # The manifest is stored as it was written, in UTF-8.
  file(STRINGS "${program}" settings REGEX "<longPathAware[^>]*>true<")
  if(NOT settings)
    message(FATAL_ERROR "${program} does not declare longPathAware")
  endif()
  message(STATUS "${program}: ${settings}")
endforeach()

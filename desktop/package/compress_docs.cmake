# Runs inside cpack after the staging install: Debian keeps manual pages and the changelog
# compressed with gzip -9n (no name, no time, so the package is reproducible).
file(GLOB_RECURSE staged_pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.1")
file(GLOB_RECURSE staged_changelogs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/changelog")
foreach(file IN LISTS staged_pages staged_changelogs)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${file}")
  endif()
endforeach()

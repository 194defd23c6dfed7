# Runs each program in PROGRAMS with --version and --help, as on a terminal without a display:
# the version line is "<program> <VERSION>", and the help names --version.
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${BUILD_DIR}/${program} --version
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT output STREQUAL "${program} ${VERSION}\n")
    message(FATAL_ERROR "${program} --version: exit ${result}, '${output}' ${errors}")
  endif()
  execute_process(COMMAND ${BUILD_DIR}/${program} --help
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT output MATCHES "--version")
    message(FATAL_ERROR "${program} --help: exit ${result}, '${output}' ${errors}")
  endif()
endforeach()

# bldcfg --lang: en and zh are kept in the isp.ini beside the program, with the file's other lines,
# and the window opens; any other value is refused on the terminal before a window could open.
# The program runs from a copy in WORK_DIR, so that the build folder's own isp.ini stays as it is.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM} DESTINATION ${WORK_DIR})
get_filename_component(name ${PROGRAM} NAME)
set(program ${WORK_DIR}/${name})
set(settings ${WORK_DIR}/isp.ini)
set(otherLines "; bench 3\n[通信参数]\nbps=3\n")
file(WRITE ${settings} "${otherLines}")

foreach(lang en zh)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen BLDCFG_REPORT_FIRST_PAINT=1
                          ${program} --lang ${lang}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
  file(READ ${settings} kept)
  if(NOT result EQUAL 0 OR NOT output STREQUAL "first paint\n"
     OR NOT kept STREQUAL "${otherLines}[Language]\nlanguage=${lang}\n")
    message(FATAL_ERROR "--lang ${lang}: exit ${result}, '${output}' ${errors}, isp.ini:\n${kept}")
  endif()
endforeach()

execute_process(COMMAND ${program} --lang fr RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(READ ${settings} kept)
if(NOT result EQUAL 1 OR NOT output STREQUAL "" OR NOT errors MATCHES "unknown language 'fr'"
   OR NOT kept STREQUAL "${otherLines}[Language]\nlanguage=zh\n")
  message(FATAL_ERROR "--lang fr: exit ${result}, '${output}' '${errors}', isp.ini:\n${kept}")
endif()

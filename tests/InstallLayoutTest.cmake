# Installs the build into a scratch prefix and checks that each program in PROGRAMS is in the
# build folder itself and in the prefix's bin/.
set(prefix ${BUILD_DIR}/install-layout-test)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(program IN LISTS PROGRAMS)
  foreach(path ${BUILD_DIR}/${program} ${prefix}/bin/${program})
    if(NOT EXISTS ${path} OR IS_DIRECTORY ${path})
      message(FATAL_ERROR "missing: ${path}")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE ${prefix})

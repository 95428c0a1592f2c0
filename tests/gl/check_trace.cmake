# Runs the trace program with the trace on and compares its output with the
# checked-in transcript; with the trace off, or with a category that merely
# begins with FLGSET, it must print nothing.
#   cmake -DPROG=<program> -DEXPECTED=<transcript> -P check_trace.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env KRV_OGL_DEBUG=DIAG:FLGSET ${PROG}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "trace program failed (${rc}):\n${err}")
endif()
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "transcript differs from ${EXPECTED}; got:\n${out}")
endif()

foreach(value "" "FLGSETX:DIAG")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env KRV_OGL_DEBUG=${value} ${PROG}
                  OUTPUT_VARIABLE quiet RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT quiet STREQUAL "")
    message(FATAL_ERROR "with KRV_OGL_DEBUG='${value}' the program printed:\n${quiet}")
  endif()
endforeach()

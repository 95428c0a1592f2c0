# Helper programs of the component tests.
#
# pelliver: a stand-in for the help-card viewer. It writes its arguments, one
# a line, to the file named by PELLIVER_LOG and exits with the status given
# in PELLIVER_STATUS (0 without it). It sits alone in its directory so that
# a test can put that directory first on PATH.
add_executable(xt_pelliver ${CMAKE_CURRENT_LIST_DIR}/pelliver_program.c)
set_target_properties(xt_pelliver PROPERTIES OUTPUT_NAME pelliver
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/pelliver)

# xt_close_program: a component inside the application's top-level shell,
# for the window manager's close request.
add_executable(xt_close_program ${CMAKE_CURRENT_LIST_DIR}/close_program.cpp)
target_link_libraries(xt_close_program PRIVATE ${GLIMMORA_TEST_LIBS})
set_target_properties(xt_close_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)

# xt_clipboard_program: the other client of the clipboard tests (pastes a
# view, asks for the targets, or owns the selection with plain text).
add_executable(xt_clipboard_program ${CMAKE_CURRENT_LIST_DIR}/clipboard_program.cpp)
target_link_libraries(xt_clipboard_program PRIVATE ${GLIMMORA_TEST_LIBS})
set_target_properties(xt_clipboard_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)

if(TARGET xt_x11_tests)
  add_dependencies(xt_x11_tests xt_pelliver xt_close_program xt_clipboard_program)
endif()

# Helper programs of the dragger tests.
#
# draggers_trackball_program: a render area showing a trackball dragger; it
# prints where its window is and the rotation after each drag.
# Built with the end-to-end test that runs it only.
if(TARGET draggers_e2e_tests)
  add_executable(draggers_trackball_program ${CMAKE_CURRENT_LIST_DIR}/trackball_program.cpp)
  target_link_libraries(draggers_trackball_program PRIVATE ${GLIMMORA_TEST_LIBS})
  set_target_properties(draggers_trackball_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  add_dependencies(draggers_e2e_tests draggers_trackball_program)
endif()

# childwatch_program: a test program that starts the servers tests use
# (private Xvfb, HTTP, tinyproxy, danted) and waits to be killed; the
# ChildWatch test kills it with SIGKILL and looks for what is left.
add_executable(childwatch_program ${CMAKE_CURRENT_LIST_DIR}/childwatch_program.cpp)
target_link_libraries(childwatch_program PRIVATE ${GLIMMORA_TEST_LIBS} glimmora_testsupport GTest::gtest)
target_include_directories(childwatch_program PRIVATE ${CMAKE_SOURCE_DIR}/tests/support
                           ${CMAKE_SOURCE_DIR}/tests/browser)
set_target_properties(childwatch_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
if(TARGET platform_unit_tests)
  add_dependencies(platform_unit_tests childwatch_program)
endif()

# A C11 program calling every GL 1.0 function, built with -Wall -Werror against
# the library's own headers and linked against libkrvgl.so alone.
add_executable(gl10_program ${CMAKE_CURRENT_LIST_DIR}/gl10_program.c)
target_compile_options(gl10_program PRIVATE -Wall -Werror)
set_target_properties(gl10_program PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
target_link_libraries(gl10_program PRIVATE krvgl_shared)
add_test(NAME gl10_program COMMAND gl10_program)
set_tests_properties(gl10_program PROPERTIES LABELS unit PASS_REGULAR_EXPRESSION "called 306 GL functions")

# The shared library exports exactly the 306 GL 1.0 entry points among its gl
# names, and no internal __gl name.
add_test(NAME gl_exports
         COMMAND ${CMAKE_COMMAND} -DLIB=$<TARGET_FILE:krvgl_shared>
                 -DHEADER=${CMAKE_SOURCE_DIR}/gl/include/GL/gl.h
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_exports.cmake)
set_tests_properties(gl_exports PROPERTIES LABELS unit)

# The GL tests sit in the folders of gl/'s stages (context/, vertex/, raster/,
# pixel/, dlist/, glx/, backend/ with its boards' gx/ and zx/); what several
# stages share stays here: the test contexts, the triangle frames and the
# generated call list.
foreach(program gl_unit_tests gl_x11_tests gl_bench)
  if(TARGET ${program})
    target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  endif()
endforeach()

# The tables of lightpower.h are checked against the code that writes them.
target_link_libraries(gl_unit_tests PRIVATE lightpowertables)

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

# The command trace: a short program run with KRV_OGL_DEBUG=DIAG:FLGSET prints
# exactly the checked-in transcript.
add_executable(gl_trace_program ${CMAKE_CURRENT_LIST_DIR}/gl_trace_program.cpp)
target_link_libraries(gl_trace_program PRIVATE krvgl krvgl_internal)
target_include_directories(gl_trace_program PRIVATE ${CMAKE_CURRENT_LIST_DIR})
set_target_properties(gl_trace_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
add_test(NAME gl_trace_transcript
         COMMAND ${CMAKE_COMMAND} -DPROG=$<TARGET_FILE:gl_trace_program>
                 -DEXPECTED=${CMAKE_CURRENT_LIST_DIR}/gl_trace.expected
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_trace.cmake)
set_tests_properties(gl_trace_transcript PROPERTIES LABELS unit)

# A program of the GL tests built against the shared library and Xlib, run
# by the GL X tests, which find it through the macro `define`.
function(gl_x11_program name source define)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${source})
  target_link_libraries(${name} PRIVATE krvgl_shared X11::X11)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  if(TARGET gl_x11_tests)
    add_dependencies(gl_x11_tests ${name})
    target_compile_definitions(gl_x11_tests PRIVATE ${define}="$<TARGET_FILE:${name}>")
  endif()
endfunction()

# A small visual-information program built on the library's own GLX; the GLX
# tests run it (with and without hint words) and read its report.
gl_x11_program(krv_glxinfo glx/krv_glxinfo.cpp KRV_GLXINFO_PATH)

# Closes its connections while GLX windows, contexts and pixmaps live; the
# GLX tests and the GX and ZX tests run it on their servers.
gl_x11_program(glx_close_program glx/glx_close_program.cpp GLX_CLOSE_PROGRAM)

# Clears an 8-bit window and prints the corner pattern it shows; the XImage
# tests run it with and without hint words (hint words are read once per
# process).
gl_x11_program(ximage_clear_program backend/ximage_clear_program.cpp XIMAGE_CLEAR_PROGRAM)

# Install into a fresh prefix: only public headers are there, they compile,
# a GL 1.0 program builds with pkg-config, and the declared gl/glX/glu
# functions are exactly the exported ones (but GLU functions still owed).
set(KRVGL_INSTALL_CHECK_FLAGS ${GLIMMORA_SANITIZE_LINK_FLAGS})
add_test(NAME gl_install_headers
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_check.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
                 ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER} ${KRVGL_INSTALL_CHECK_FLAGS})
set_tests_properties(gl_install_headers PROPERTIES LABELS unit TIMEOUT 300)

# The GX frame-buffer tests run against a server of their own (an 8-bit
# 1152x900 screen kept in a file, the stand-in GX device);
# backend/gx/gx_main.cpp starts and stops it.
file(GLOB gx_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/backend/gx/*_xtest.cpp)
add_executable(gx_x11_tests ${CMAKE_CURRENT_LIST_DIR}/backend/gx/gx_main.cpp ${gx_tests})
glimmora_test_compile_settings(gx_x11_tests)
glimmora_test_unity(gx_x11_tests)
target_precompile_headers(gx_x11_tests REUSE_FROM glimmora_test_pch)
target_link_libraries(gx_x11_tests PRIVATE ${GLIMMORA_TEST_LIBS} glimmora_testsupport GTest::gtest)
target_include_directories(gx_x11_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_CURRENT_LIST_DIR}/backend/gx
                           ${CMAKE_SOURCE_DIR}/tests/base)
set_target_properties(gx_x11_tests PROPERTIES ENABLE_EXPORTS ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
add_executable(gx_spin_program ${CMAKE_CURRENT_LIST_DIR}/backend/gx/gx_spin_program.cpp)
target_link_libraries(gx_spin_program PRIVATE krvgl_shared X11::X11)
set_target_properties(gx_spin_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
add_dependencies(gx_x11_tests krv_glxinfo gx_spin_program glx_close_program)
target_compile_definitions(gx_x11_tests PRIVATE KRV_GLXINFO_PATH="$<TARGET_FILE:krv_glxinfo>"
                                                GLX_CLOSE_PROGRAM="$<TARGET_FILE:glx_close_program>"
                                                GX_SPIN_PROGRAM="$<TARGET_FILE:gx_spin_program>")
add_test(NAME gx_x11_tests COMMAND gx_x11_tests)
set_tests_properties(gx_x11_tests PROPERTIES LABELS x11 TIMEOUT 600)
if(GLIMMORA_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
  add_executable(gx_bench ${CMAKE_CURRENT_LIST_DIR}/backend/gx/gx_bench.cpp)
  target_link_libraries(gx_bench PRIVATE krvgl platform glimmora_testsupport benchmark::benchmark_main)
  target_include_directories(gx_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  set_target_properties(gx_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()

# The ZX board tests run against a server of their own (a 24-bit screen 0
# and an 8-bit screen 1); backend/zx/zx_main.cpp starts and stops it.
file(GLOB zx_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/backend/zx/*_xtest.cpp)
add_executable(zx_x11_tests ${CMAKE_CURRENT_LIST_DIR}/backend/zx/zx_main.cpp ${zx_tests})
glimmora_test_compile_settings(zx_x11_tests)
glimmora_test_unity(zx_x11_tests)
target_precompile_headers(zx_x11_tests REUSE_FROM glimmora_test_pch)
target_link_libraries(zx_x11_tests PRIVATE ${GLIMMORA_TEST_LIBS} glimmora_testsupport GTest::gtest)
target_include_directories(zx_x11_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_CURRENT_LIST_DIR}/backend/zx)
set_target_properties(zx_x11_tests PROPERTIES ENABLE_EXPORTS ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
add_executable(zx_draw_program ${CMAKE_CURRENT_LIST_DIR}/backend/zx/zx_draw_program.cpp)
target_link_libraries(zx_draw_program PRIVATE krvgl_shared X11::X11)
set_target_properties(zx_draw_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
add_executable(zx_scene_program ${CMAKE_CURRENT_LIST_DIR}/backend/zx/zx_scene_program.cpp)
target_link_libraries(zx_scene_program PRIVATE krvgl_shared X11::X11)
set_target_properties(zx_scene_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
add_executable(zx_points_program ${CMAKE_CURRENT_LIST_DIR}/backend/zx/zx_points_program.cpp)
target_link_libraries(zx_points_program PRIVATE krvgl_shared X11::X11)
set_target_properties(zx_points_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
add_executable(zx_state_program ${CMAKE_CURRENT_LIST_DIR}/backend/zx/zx_state_program.cpp)
target_link_libraries(zx_state_program PRIVATE krvgl_shared X11::X11)
set_target_properties(zx_state_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
add_dependencies(zx_x11_tests krv_glxinfo zx_draw_program zx_scene_program zx_points_program zx_state_program
                 glx_close_program)
target_compile_definitions(zx_x11_tests PRIVATE KRV_GLXINFO_PATH="$<TARGET_FILE:krv_glxinfo>"
                                                GLX_CLOSE_PROGRAM="$<TARGET_FILE:glx_close_program>"
                                                ZX_DRAW_PROGRAM="$<TARGET_FILE:zx_draw_program>"
                                                ZX_SCENE_PROGRAM="$<TARGET_FILE:zx_scene_program>"
                                                ZX_POINTS_PROGRAM="$<TARGET_FILE:zx_points_program>"
                                                ZX_STATE_PROGRAM="$<TARGET_FILE:zx_state_program>")
add_test(NAME zx_x11_tests COMMAND zx_x11_tests)
set_tests_properties(zx_x11_tests PROPERTIES LABELS x11 TIMEOUT 600)

# The baseline code holds no AVX, FMA or BMI instruction: only the twins
# compiled for AVX2 do (check_baseline_code.sh reads krvgl's own objects,
# of either compiler, sanitizer instrumentation included); the check itself
# fails on planted instructions.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/krvgl_objects.txt
       CONTENT "$<JOIN:$<TARGET_OBJECTS:krvgl_obj>;$<TARGET_OBJECTS:krvnurbs>,\n>\n")
  add_test(NAME gl_baseline_code
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_baseline_code.sh -l ${CMAKE_CURRENT_BINARY_DIR}/krvgl_objects.txt)
  add_test(NAME gl_baseline_code_planted
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/baseline_code_planted.sh ${CMAKE_CURRENT_LIST_DIR}/check_baseline_code.sh
                   ${CMAKE_CXX_COMPILER})
  set_tests_properties(gl_baseline_code gl_baseline_code_planted PROPERTIES LABELS unit TIMEOUT 300)
endif()

# The GL X tests once more with the baseline code forced
# (GLIMMORA_GL_BASELINE, read once at start): what a processor without AVX2
# runs, run on one that has it.
if(TARGET gl_x11_tests)
  add_test(NAME gl_x11_tests_baseline COMMAND gl_x11_tests)
  set_tests_properties(gl_x11_tests_baseline PROPERTIES LABELS x11 TIMEOUT 600 ENVIRONMENT GLIMMORA_GL_BASELINE=1)
endif()

# The viewer tests count buffer swaps: every call of glXSwapBuffers in the
# x11 test program goes through their wrapper.
if(TARGET browser_x11_tests)
  target_link_options(browser_x11_tests PRIVATE -Wl,--wrap=glXSwapBuffers)
endif()

# The hostile-scene test plants a shared object named after a class (built
# with the class-loader tests) where the program starts.
if(TARGET browser_e2e_tests)
  add_dependencies(browser_e2e_tests AntiSquish)
endif()

# The start-up benchmark: a probe preloaded into the program it starts
# (ends the process at its first frame and reports its CPU time) and the
# bare X client it compares with; the probe also serves an instruction
# count to the first frame (README). Not built with sanitizers: a preloaded
# library cannot come before their runtime.
if(TARGET browser_bench AND NOT GLIMMORA_SANITIZE)
  add_library(glimmora_first_frame_probe MODULE ${here}/firstframe/probe.cpp)
  target_link_libraries(glimmora_first_frame_probe PRIVATE X11::X11 ${CMAKE_DL_LIBS})
  set_target_properties(glimmora_first_frame_probe PROPERTIES PREFIX ""
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_executable(glimmora_bare_client ${here}/firstframe/bare_client.cpp)
  target_link_libraries(glimmora_bare_client PRIVATE X11::X11)
  set_target_properties(glimmora_bare_client PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # The large world as a file, for an instruction count to its first frame.
  add_executable(glimmora_lit_world ${here}/firstframe/lit_world.cpp)
  target_include_directories(glimmora_lit_world PRIVATE ${here}/../support)
  set_target_properties(glimmora_lit_world PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # A node-heavy world (a ball-and-stick protein) as a file, for a count to
  # its first picture (the probe with GLIMMORA_FIRST_FRAME_NOT_BLANK); or
  # the folded space-filling protein, for a count of its dragged frames.
  add_executable(glimmora_protein_world ${here}/firstframe/protein_world.cpp)
  target_include_directories(glimmora_protein_world PRIVATE ${here}/../support)
  set_target_properties(glimmora_protein_world PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # Cylinders of distinct heights (each its own list) as a file, for a
  # count to their first picture.
  add_executable(glimmora_cylinders_world ${here}/firstframe/cylinders_world.cpp)
  target_include_directories(glimmora_cylinders_world PRIVATE ${here}/../support)
  set_target_properties(glimmora_cylinders_world PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_compile_definitions(browser_bench PRIVATE
      GLIMMORA_BINARY_DIR="${CMAKE_BINARY_DIR}"
      GLIMMORA_FIRST_FRAME_PROBE="$<TARGET_FILE:glimmora_first_frame_probe>"
      GLIMMORA_BARE_CLIENT="$<TARGET_FILE:glimmora_bare_client>")
  add_dependencies(browser_bench glimmora_first_frame_probe glimmora_bare_client glimmora_lit_world
                   glimmora_protein_world glimmora_cylinders_world glimmora)
endif()

# The end-to-end tests look at the pointer's picture (XFixes).
if(TARGET browser_e2e_tests)
  find_library(XFIXES_LIBRARY Xfixes REQUIRED)
  target_link_libraries(browser_e2e_tests PRIVATE ${XFIXES_LIBRARY})
endif()

# The home-world tests install the program into a prefix of their own
# (cmake --install) and look for the default home document the program is
# built with.
foreach(target browser_unit_tests browser_e2e_tests)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE GLIMMORA_CMAKE_COMMAND="${CMAKE_COMMAND}"
                               GLIMMORA_HOME_WORLD="${GLIMMORA_HOME_WORLD}")
  endif()
endforeach()

# The lookup tests run the lookup program (glimmora-lookup) as it is built.
if(TARGET browser_unit_tests)
  target_compile_definitions(browser_unit_tests PRIVATE GLIMMORA_LOOKUP_PROGRAM="$<TARGET_FILE:glimmora-lookup>")
  add_dependencies(browser_unit_tests glimmora-lookup)
endif()

# A name service that never answers, preloaded (LD_PRELOAD) into the lookup
# program the tests run, and into the program the end-to-end tests start:
# getaddrinfo waits for ever for names ending in ".hung.test". Built
# without sanitizers (it is preloaded before their runtime).
if(TARGET browser_unit_tests OR TARGET browser_e2e_tests)
  add_library(glimmora_hung_names MODULE ${here}/hungnames/hung_names.cpp)
  target_compile_options(glimmora_hung_names PRIVATE -fno-sanitize=all)
  target_link_options(glimmora_hung_names PRIVATE -fno-sanitize=all)
  target_link_libraries(glimmora_hung_names PRIVATE ${CMAKE_DL_LIBS})
  set_target_properties(glimmora_hung_names PROPERTIES PREFIX "")
  foreach(target browser_unit_tests browser_e2e_tests)
    if(TARGET ${target})
      target_compile_definitions(${target} PRIVATE GLIMMORA_HUNG_NAMES="$<TARGET_FILE:glimmora_hung_names>")
      add_dependencies(${target} glimmora_hung_names)
    endif()
  endforeach()
endif()

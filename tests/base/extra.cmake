# Plug-ins for the class loader, the loader test, and the install check.
# Included from tests/CMakeLists.txt with `here` set to this directory.

set(GLIMMORA_PLUGIN_DIR ${CMAKE_BINARY_DIR}/tests/plugins)
foreach(plugin MyShape OldStyle NoEntry AntiSquish)
  # Not linked against the toolkit: its symbols resolve against the program
  # that loads the plug-in (test programs export theirs).
  add_library(${plugin} MODULE ${here}/plugin/${plugin}.cpp)
  target_include_directories(${plugin} PRIVATE
      $<TARGET_PROPERTY:tessarin_obj,INTERFACE_INCLUDE_DIRECTORIES>)
  set_target_properties(${plugin} PROPERTIES PREFIX "" SUFFIX ".so"
                        LIBRARY_OUTPUT_DIRECTORY ${GLIMMORA_PLUGIN_DIR})
endforeach()

add_executable(base_loader_tests ${here}/plugin/loader_main.cpp)
target_link_libraries(base_loader_tests PRIVATE ${GLIMMORA_TEST_LIBS} GTest::gtest GTest::gtest_main)
target_compile_definitions(base_loader_tests PRIVATE GLIMMORA_PLUGIN_DIR="${GLIMMORA_PLUGIN_DIR}")
set_target_properties(base_loader_tests PROPERTIES ENABLE_EXPORTS ON
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
add_dependencies(base_loader_tests MyShape OldStyle NoEntry AntiSquish)
# The plug-ins are found through the library search path.
gtest_discover_tests(base_loader_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                     PROPERTIES LABELS unit TIMEOUT 120
                                ENVIRONMENT "LD_LIBRARY_PATH=${GLIMMORA_PLUGIN_DIR}")

# Install into a temporary prefix and build a program with pkg-config.
set(GLIMMORA_INSTALL_CHECK_FLAGS ${GLIMMORA_SANITIZE_LINK_FLAGS})
add_test(NAME install_pkgconfig
         COMMAND ${here}/plugin/install_check.sh ${CMAKE_BINARY_DIR}
                 ${here}/plugin/install_check.cpp ${CMAKE_CXX_COMPILER}
                 ${GLIMMORA_INSTALL_CHECK_FLAGS})
set_tests_properties(install_pkgconfig PROPERTIES LABELS unit TIMEOUT 300)


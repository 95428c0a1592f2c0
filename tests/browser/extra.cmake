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

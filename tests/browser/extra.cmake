# The viewer tests count buffer swaps: every call of glXSwapBuffers in the
# x11 test program goes through their wrapper.
if(TARGET browser_x11_tests)
  target_link_options(browser_x11_tests PRIVATE -Wl,--wrap=glXSwapBuffers)
endif()

# The worlds that come with the browser (browser/worlds/): the home world,
# which the program opens when it is given nothing (the preferences'
# default home document), and the world its anchor leads to.
#
# They are installed to DATADIR/data/VRML/Lunestra (the home world
# gzipped, as Lunestra.wrl.gz) and made in the build tree at the same place
# relative to the program (build/bin/glimmora finds them in build/share/...
# as PREFIX/bin/glimmora finds them in PREFIX/share/...), so that the build
# tree's program opens its home world without being installed, and so does
# a program installed under another prefix than the one it was built for.
# The preferences' default home document is the one under the prefix the
# program is built for (CMAKE_INSTALL_PREFIX): file:/usr/share/data/VRML/
# Lunestra/Lunestra.wrl.gz for /usr.
set(GLIMMORA_WORLDS_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/browser/worlds)
set(GLIMMORA_WORLDS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/data/VRML/Lunestra)
file(RELATIVE_PATH GLIMMORA_WORLDS_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/data/VRML/Lunestra)
cmake_path(ABSOLUTE_PATH GLIMMORA_WORLDS_FROM_PROGRAM BASE_DIRECTORY ${CMAKE_BINARY_DIR}/bin NORMALIZE
           OUTPUT_VARIABLE GLIMMORA_WORLDS_BUILD_DIR)
set(GLIMMORA_HOME_WORLD ${CMAKE_INSTALL_FULL_DATADIR}/data/VRML/Lunestra/Lunestra.wrl.gz)

set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/browser/fetch/Preferences.cpp PROPERTIES
    COMPILE_DEFINITIONS "GLIMMORA_HOME_WORLD=\"${GLIMMORA_HOME_WORLD}\";GLIMMORA_HOME_WORLD_FROM_PROGRAM=\"${GLIMMORA_WORLDS_FROM_PROGRAM}/Lunestra.wrl.gz\"")

# The home world is compressed by gzip (-n: no name or time stamp inside,
# the same file from the same text); the others are copied as they are.
find_program(GLIMMORA_GZIP gzip REQUIRED)
set(home_plain ${CMAKE_BINARY_DIR}/worlds/Lunestra.wrl)
set(home_gz ${GLIMMORA_WORLDS_BUILD_DIR}/Lunestra.wrl.gz)
add_custom_command(OUTPUT ${home_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/worlds ${GLIMMORA_WORLDS_BUILD_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${GLIMMORA_WORLDS_SOURCE}/Lunestra.wrl ${home_plain}
    COMMAND ${GLIMMORA_GZIP} -9 -n -f ${home_plain}
    COMMAND ${CMAKE_COMMAND} -E rename ${home_plain}.gz ${home_gz}
    DEPENDS ${GLIMMORA_WORLDS_SOURCE}/Lunestra.wrl
    COMMENT "Compressing the home world"
    VERBATIM)
set(worlds_built ${home_gz})
foreach(world Gallery.wrl)
  add_custom_command(OUTPUT ${GLIMMORA_WORLDS_BUILD_DIR}/${world}
      COMMAND ${CMAKE_COMMAND} -E copy ${GLIMMORA_WORLDS_SOURCE}/${world} ${GLIMMORA_WORLDS_BUILD_DIR}/${world}
      DEPENDS ${GLIMMORA_WORLDS_SOURCE}/${world}
      VERBATIM)
  list(APPEND worlds_built ${GLIMMORA_WORLDS_BUILD_DIR}/${world})
endforeach()
add_custom_target(glimmora_worlds ALL DEPENDS ${worlds_built})
if(TARGET glimmora)
  add_dependencies(glimmora glimmora_worlds)
endif()
install(FILES ${worlds_built} DESTINATION ${GLIMMORA_WORLDS_INSTALL_DIR} COMPONENT glimmora)

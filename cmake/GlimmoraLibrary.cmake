# Helpers that turn a set of source directories into one library.
#
#   glimmora_library(NAME STATIC|BOTH DIRS dir...)
#       Compiles every .c and .cpp file below the directories into an object
#       library NAME_obj, and makes the static library NAME from it (and, with
#       BOTH, the shared library NAME_shared whose file is libNAME.so).  Each
#       directory is a public include directory; its headers are installed.
#   glimmora_link(NAME PUBLIC|PRIVATE libs...)
#       Links every form of NAME against the libraries.

set(GLIMMORA_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/glimmora)
set_property(GLOBAL PROPERTY GLIMMORA_LIBRARIES "")

function(glimmora_library name kind)
  cmake_parse_arguments(ARG "" "" "DIRS" ${ARGN})
  set(sources "")
  set(headers "")
  foreach(dir IN LISTS ARG_DIRS)
    set(abs ${CMAKE_SOURCE_DIR}/${dir})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${abs}/*.cpp ${abs}/*.c)
    list(APPEND sources ${found})
    file(GLOB hfound CONFIGURE_DEPENDS ${abs}/*.h)
    list(APPEND headers ${hfound})
  endforeach()
  if(NOT sources)
    set(empty ${CMAKE_BINARY_DIR}/empty/${name}_empty.cpp)
    file(WRITE ${empty} "// ${name} has no sources yet.\nnamespace { [[maybe_unused]] int ${name}_placeholder; }\n")
    set(sources ${empty})
  endif()

  add_library(${name}_obj OBJECT ${sources})
  foreach(dir IN LISTS ARG_DIRS)
    target_include_directories(${name}_obj PUBLIC $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/${dir}>)
  endforeach()
  target_include_directories(${name}_obj BEFORE PUBLIC $<BUILD_INTERFACE:${GLIMMORA_GL_INCLUDE}>)

  add_library(${name} STATIC $<TARGET_OBJECTS:${name}_obj>)
  target_link_libraries(${name} PUBLIC ${name}_obj)
  set(forms ${name})
  if(kind STREQUAL "BOTH")
    add_library(${name}_shared SHARED $<TARGET_OBJECTS:${name}_obj>)
    target_link_libraries(${name}_shared PUBLIC ${name}_obj)
    set_target_properties(${name}_shared PROPERTIES OUTPUT_NAME ${name}
                          VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    list(APPEND forms ${name}_shared)
  endif()
  set_target_properties(${forms} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
                                             LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  set_property(TARGET ${name} PROPERTY GLIMMORA_FORMS "${forms}")

  install(TARGETS ${forms} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
                           LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  if(headers)
    install(FILES ${headers} DESTINATION ${GLIMMORA_INSTALL_INCLUDEDIR})
  endif()
  set_property(GLOBAL APPEND PROPERTY GLIMMORA_LIBRARIES ${name})
endfunction()

function(glimmora_link name visibility)
  # Usage requirements flow through the object library; the archive and the
  # shared object carry the link itself.
  target_link_libraries(${name}_obj ${visibility} ${ARGN})
  get_target_property(forms ${name} GLIMMORA_FORMS)
  foreach(f IN LISTS forms)
    target_link_libraries(${f} ${visibility} ${ARGN})
  endforeach()
endfunction()

# One pkg-config file per library, so that programs outside the tree build
# with `pkg-config --cflags --libs tessarin`.
# The prefix is found from the .pc file's own place, so that an install
# with `cmake --install DIR --prefix P` points into P.
function(glimmora_install_pkgconfig)
  set(pcdir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(prefix_line "prefix=${CMAKE_INSTALL_PREFIX}")
    set(libdir "${CMAKE_INSTALL_LIBDIR}")
  else()
    set(up "\${pcfiledir}")
    string(REPLACE "/" ";" parts "${pcdir}")
    foreach(part IN LISTS parts)
      if(NOT part STREQUAL "" AND NOT part STREQUAL ".")
        string(APPEND up "/..")
      endif()
    endforeach()
    set(prefix_line "prefix=${up}")
    set(libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  endif()
  if(IS_ABSOLUTE "${GLIMMORA_INSTALL_INCLUDEDIR}")
    set(incdir "${GLIMMORA_INSTALL_INCLUDEDIR}")
  else()
    set(incdir "\${prefix}/${GLIMMORA_INSTALL_INCLUDEDIR}")
  endif()
  set(GL_REQ "")
  set(FL_REQ "krvgl")
  set(TS_REQ "fl krvgl")
  set(XT_REQ "tessarin")
  foreach(spec "krvgl|GL, GLX and GLU library|${GL_REQ}|-lX11 -lXext -lm"
               "fl|Font and RGB image library|${FL_REQ}|-lX11 -lm -lz"
               "tessarin|Scene-graph toolkit|${TS_REQ}|-ldl -lm"
               "tessarinxt|Xt/Motif components of the scene-graph toolkit|${XT_REQ}|-lXm -lXt -lX11")
    string(REPLACE "|" ";" parts "${spec}")
    list(GET parts 0 lib)
    list(GET parts 1 desc)
    list(GET parts 2 req)
    list(GET parts 3 extra)
    set(content "${prefix_line}\nlibdir=${libdir}\nincludedir=${incdir}\n\n")
    string(APPEND content "Name: ${lib}\nDescription: ${desc}\nVersion: ${PROJECT_VERSION}\n")
    if(req)
      string(APPEND content "Requires: ${req}\n")
    endif()
    string(APPEND content "Cflags: -I\${includedir}\nLibs: -L\${libdir} -l${lib} ${extra}\n")
    file(WRITE ${CMAKE_BINARY_DIR}/pkgconfig/${lib}.pc "${content}")
    install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${lib}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  endforeach()
  install(DIRECTORY ${GLIMMORA_GL_INCLUDE}/GL DESTINATION ${GLIMMORA_INSTALL_INCLUDEDIR}
          FILES_MATCHING PATTERN "*.h")
endfunction()

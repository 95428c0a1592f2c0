# Helpers that turn a set of source directories into one library.
#
#   glimmora_library(NAME STATIC|BOTH DIRS dir... [PUBLIC_HEADERS glob...]
#                    [PRIVATE_HEADERS glob...] [INTERNAL] [NOINSTALL])
#       Compiles every .c and .cpp file below the directories (but those in a
#       directory's tools/, programs built on their own) into an object
#       library NAME_obj, and makes the static library NAME from it (and, with
#       BOTH, the shared library NAME_shared whose file is libNAME.so).
#       Each directory is a public include directory, and the headers directly
#       in it whose names match one of the PUBLIC_HEADERS globs (e.g. So*.h)
#       and none of the PRIVATE_HEADERS globs (e.g. *P.h, a widget's private
#       records) are installed; no other header is.
#       INTERNAL: the directories and every folder below them (but include/
#       and tools/) are include directories of the library itself and of the
#       interface target NAME_internal (for its tests) only; callers see none
#       of them.
#       NOINSTALL: a stand-in library that is linked in the tree only.
#       OBJECTS: object libraries whose objects are part of NAME (in every
#       form) and whose usage requirements NAME_obj takes; their sources
#       are left out of the directories' own.
#   glimmora_link(NAME PUBLIC|PRIVATE libs...)
#       Links every form of NAME against the libraries.

set(GLIMMORA_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/glimmora)
set_property(GLOBAL PROPERTY GLIMMORA_LIBRARIES "")

function(glimmora_library name kind)
  cmake_parse_arguments(ARG "INTERNAL;NOINSTALL" "" "DIRS;PUBLIC_HEADERS;PRIVATE_HEADERS;OBJECTS" ${ARGN})
  set(sources "")
  set(headers "")
  set(internal_dirs "")
  foreach(dir IN LISTS ARG_DIRS)
    set(abs ${CMAKE_SOURCE_DIR}/${dir})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${abs}/*.cpp ${abs}/*.c)
    foreach(source IN LISTS found)
      file(RELATIVE_PATH rel ${abs} ${source})
      if(NOT rel MATCHES "^tools/")
        list(APPEND sources ${source})
      endif()
    endforeach()
    foreach(pattern IN LISTS ARG_PUBLIC_HEADERS)
      file(GLOB hfound CONFIGURE_DEPENDS ${abs}/${pattern})
      list(APPEND headers ${hfound})
    endforeach()
    foreach(pattern IN LISTS ARG_PRIVATE_HEADERS)
      file(GLOB hprivate CONFIGURE_DEPENDS ${abs}/${pattern})
      if(hprivate)
        list(REMOVE_ITEM headers ${hprivate})
      endif()
    endforeach()
    if(ARG_INTERNAL AND IS_DIRECTORY ${abs})
      list(APPEND internal_dirs ${abs})
      file(GLOB_RECURSE below LIST_DIRECTORIES true CONFIGURE_DEPENDS ${abs}/*)
      foreach(sub IN LISTS below)
        file(RELATIVE_PATH rel ${abs} ${sub})
        if(IS_DIRECTORY ${sub} AND NOT rel MATCHES "^(include|tools)(/|$)")
          list(APPEND internal_dirs ${sub})
        endif()
      endforeach()
    endif()
  endforeach()
  # A folder and its sub-folder may both be listed.
  list(REMOVE_DUPLICATES sources)
  foreach(objlib IN LISTS ARG_OBJECTS)
    get_target_property(objsources ${objlib} SOURCES)
    list(REMOVE_ITEM sources ${objsources})
  endforeach()
  list(REMOVE_DUPLICATES headers)
  if(NOT sources)
    set(empty ${CMAKE_BINARY_DIR}/empty/${name}_empty.cpp)
    file(WRITE ${empty} "// ${name} has no sources yet.\nnamespace { [[maybe_unused]] int ${name}_placeholder; }\n")
    set(sources ${empty})
  endif()

  add_library(${name}_obj OBJECT ${sources})
  if(ARG_INTERNAL)
    add_library(${name}_internal INTERFACE)
    target_include_directories(${name}_internal INTERFACE ${internal_dirs})
    target_link_libraries(${name}_obj PRIVATE ${name}_internal)
  else()
    foreach(dir IN LISTS ARG_DIRS)
      target_include_directories(${name}_obj PUBLIC $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/${dir}>)
    endforeach()
  endif()
  target_include_directories(${name}_obj BEFORE PUBLIC $<BUILD_INTERFACE:${GLIMMORA_GL_INCLUDE}>)

  set(objects $<TARGET_OBJECTS:${name}_obj>)
  foreach(objlib IN LISTS ARG_OBJECTS)
    target_link_libraries(${name}_obj PRIVATE ${objlib})
    list(APPEND objects $<TARGET_OBJECTS:${objlib}>)
  endforeach()

  add_library(${name} STATIC ${objects})
  target_link_libraries(${name} PUBLIC ${name}_obj)
  set(forms ${name})
  if(kind STREQUAL "BOTH")
    add_library(${name}_shared SHARED ${objects})
    target_link_libraries(${name}_shared PUBLIC ${name}_obj)
    set_target_properties(${name}_shared PROPERTIES OUTPUT_NAME ${name}
                          VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    list(APPEND forms ${name}_shared)
  endif()
  set_target_properties(${forms} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
                                             LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  set_property(TARGET ${name} PROPERTY GLIMMORA_FORMS "${forms}")

  if(NOT ARG_NOINSTALL)
    install(TARGETS ${forms} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
                             LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    if(headers)
      install(FILES ${headers} DESTINATION ${GLIMMORA_INSTALL_INCLUDEDIR})
    endif()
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
  set(FL_REQ "")
  set(TS_REQ "fl krvgl")
  set(XT_REQ "tessarin")
  foreach(spec "krvgl|GL, GLX and GLU library|${GL_REQ}|-lX11 -lXext -lm"
               "fl|Font and RGB image library|${FL_REQ}|-lm -lz"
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
  # The GL headers are named one by one: nothing else in gl/include is public.
  install(FILES ${GLIMMORA_GL_INCLUDE}/GL/gl.h ${GLIMMORA_GL_INCLUDE}/GL/glx.h
                ${GLIMMORA_GL_INCLUDE}/GL/glu.h
          DESTINATION ${GLIMMORA_INSTALL_INCLUDEDIR}/GL)
endfunction()

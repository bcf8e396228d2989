# orbex_include_root(name out_var): the include root of layer <name>, a folder that holds only
# a link to <name>/, so "<name>/..." is all an include through it can reach.
function(orbex_include_root name out_var)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${name})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${name} ${root}/${name} SYMBOLIC)
  endif()
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()

# orbex_layer(name deps...) makes the static library orbex_<name> from every source under <name>/
# except the backends of other systems (sub-folders named in ORBEX_FOREIGN_BACKENDS).
# Its headers are reached as "<name>/..." through an include root that holds only that folder,
# so a layer that includes from a layer it does not depend on fails to build.
function(orbex_layer name)
  orbex_include_root(${name} root)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/entry/")
  # Backends of other systems (ORBEX_FOREIGN_BACKENDS, set by the top level) stay out.
  foreach(backend ${ORBEX_FOREIGN_BACKENDS})
    list(FILTER sources EXCLUDE REGEX "/${name}/(.*/)?${backend}/")
  endforeach()
  if(NOT sources)
    # A layer with headers only still gets a library, so dependents link the same way.
    set(sources ${root}/header-only.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(orbex_${name} STATIC ${sources})
  target_include_directories(orbex_${name} PUBLIC ${root})
  foreach(dep ${ARGN})
    target_link_libraries(orbex_${name} PUBLIC orbex_${dep})
  endforeach()
endfunction()

# orbex_static_library(target folder): a static library of every .cpp in folder (an empty one
# while the folder has none yet).
function(orbex_static_library target folder)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${target}-empty.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(${target} STATIC ${sources})
endfunction()

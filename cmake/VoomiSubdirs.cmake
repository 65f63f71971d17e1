# voomi_add_subdirectories(): adds every direct child folder that has a CMakeLists.txt, in name
# order, so that a new component is picked up without touching its parent.
macro(voomi_add_subdirectories)
  file(GLOB _voomi_children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
       "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT _voomi_children)
  foreach(_voomi_child IN LISTS _voomi_children)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${_voomi_child}/CMakeLists.txt")
      add_subdirectory(${_voomi_child})
    endif()
  endforeach()
endmacro()

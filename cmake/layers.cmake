# mapshift_layer(NAME BELOW [SOURCES...]): the static library mapshift_NAME
# of the layer folder src/NAME, linking the layers listed in BELOW (a
# ;-list). Its include folder holds one link, NAME -> src/NAME, so a file
# finds the headers of its own layer and of those it links, and a header of
# a layer above it does not compile. Where links cannot be made (Windows
# without the right to make them) every layer sees src/, and the layer
# check alone keeps them apart.
function(mapshift_layer name below)
  add_library(mapshift_${name} STATIC ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${name} ${root}/${name} RESULT linked SYMBOLIC)
  if(linked EQUAL 0)
    target_include_directories(mapshift_${name} PUBLIC ${root})
  else()
    message(STATUS "cannot link ${root}/${name} (${linked}): layer ${name} sees every header")
    target_include_directories(mapshift_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  endif()
  foreach(lower IN LISTS below)
    target_link_libraries(mapshift_${name} PUBLIC mapshift_${lower})
  endforeach()
endfunction()

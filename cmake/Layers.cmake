# The layers of src/ as libraries. Each library sees its own folders' headers as
# "<folder>/<Name>.h" through an include root of its own (build/layers/<library>) that
# holds links to those folders only; it sees the headers of the libraries it links and
# of no others. So an include that points up a layer is not found, and the layers
# stay in the order their libraries link.

# quorv_layer(NAME [STATIC|INTERFACE] FOLDERS folder... [SOURCES file...])
#   NAME is created as a library over the folders (paths under src/) with the sources.
function(quorv_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INTERFACE" "" "FOLDERS;SOURCES")
  if(arg_INTERFACE)
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  else()
    add_library(${name} STATIC ${arg_SOURCES})
    set(scope PUBLIC)
  endif()
  set(root ${QUORV_LAYERS_DIR}/${name})
  foreach(folder IN LISTS arg_FOLDERS)
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${QUORV_SRC}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${name} ${scope} ${root})
endfunction()

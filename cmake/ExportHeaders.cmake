# mosaivo_export_headers(<target> [FOLDER <folder>]): the headers of <folder>
# (the current source folder by default) become visible to the target and to
# what links it, under the folder's path from the source root, so that
# `#include "platform/core/failure.h"` reads the same everywhere; nothing else
# of the source tree does. Each target gets an include folder of its own in
# the build tree holding one symbolic link to its source folder: a file
# reaches only the headers of the targets it links, and the `layers` test
# checks the finer edges within a target's reach.
function(mosaivo_export_headers target)
    cmake_parse_arguments(ARG "" "FOLDER" "" ${ARGN})
    if(NOT ARG_FOLDER)
        set(ARG_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    get_filename_component(folder "${ARG_FOLDER}" ABSOLUTE)
    file(RELATIVE_PATH prefix "${PROJECT_SOURCE_DIR}" "${folder}")
    set(root "${PROJECT_BINARY_DIR}/include/${target}")
    get_filename_component(parent "${root}/${prefix}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${folder}" "${root}/${prefix}" SYMBOLIC)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE "${root}")
    elseif(type STREQUAL "EXECUTABLE")
        target_include_directories(${target} PRIVATE "${root}")
    else()
        target_include_directories(${target} PUBLIC "${root}")
    endif()
endfunction()

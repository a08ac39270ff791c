# velmora_add_resources(<target> RC <script.rc> [INCLUDE_DIRS dir...] [DEPENDS target-or-file...])
# Compiles a resource script with velmora-rc into an object library <target>; link it into an
# executable to give FindResourceA, LoadBitmapA and the dialog templates their data. File
# names in the script resolve against the script's folder, then INCLUDE_DIRS (for media the
# build generates); DEPENDS names what must be built first.
function(velmora_add_resources target)
  cmake_parse_arguments(R "" "RC" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(NOT R_RC)
    message(FATAL_ERROR "velmora_add_resources(${target}): RC <script> is required")
  endif()
  get_filename_component(script ${R_RC} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  set(dep ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.d)
  set(includes)
  foreach(dir ${R_INCLUDE_DIRS})
    get_filename_component(abs ${dir} ABSOLUTE)
    list(APPEND includes -I ${abs})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND velmora-rc ${script} -o ${out} -d ${dep} ${includes}
    DEPENDS velmora-rc ${script} ${R_DEPENDS}
    DEPFILE ${dep}
    COMMENT "Compiling resources ${R_RC}"
    VERBATIM)
  add_library(${target} OBJECT ${out})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

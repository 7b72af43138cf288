# kd_add_host_module(TARGET NAME name ENTRY symbol SOURCES ... [LIBS ...])
# One of kdscan's own modules: NAME.so in lib/, loaded by kdscan only when a
# command needs it (host/modules/host_module.h).  It carries its own copies
# of the host libraries it links and exports nothing but ENTRY, so that none
# of its symbols binds to, or is bound by, the program that loads it.
function(kd_add_host_module target)
  cmake_parse_arguments(ARG "" "NAME;ENTRY" "SOURCES;LIBS" ${ARGN})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.version)
  file(WRITE ${script} "{\n  global: ${ARG_ENTRY};\n  local: *;\n};\n")
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME "${ARG_NAME}"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    LINK_DEPENDS ${script})
  target_link_options(${target} PRIVATE "-Wl,--version-script=${script}" "-Wl,--no-undefined")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
endfunction()

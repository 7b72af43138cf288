# kd_add_module(TARGET NAME name VERSION_SCRIPT file SOURCES ... [LIBS ...])
# A platform module: NAME.so in lib/, linked against the platform, exporting
# only what its version script lists (its entry points and kdModuleDescriptor).
function(kd_add_module target)
  cmake_parse_arguments(ARG "" "NAME;VERSION_SCRIPT" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME "${ARG_NAME}"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    LINK_DEPENDS ${ARG_VERSION_SCRIPT})
  target_link_options(${target} PRIVATE "-Wl,--version-script=${ARG_VERSION_SCRIPT}" "-Wl,--no-undefined")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} platform platform_module)
endfunction()

# kd_compile_resources(<outVar> MODEL <model> SCRIPT <script>
#                      [OUTPUT_NAME <name>] [SYMBOL <symbol>])
# Compiles a resource script with kdrc for one model: the script sees
# MODEL_<model without the dash> (MODEL_KD7310) and its generation's
# macro, GENERATION_OPTION_UNIT (KD-7310, KD-7320) or GENERATION_EARLIER
# (KD-5210, KD-5220).  The generated C++ source,
# ${CMAKE_CURRENT_BINARY_DIR}/<name>.cpp (resources_<model>.cpp unless
# OUTPUT_NAME says otherwise), defines the hidden table <symbol>
# (kdModuleResources unless SYMBOL says otherwise); its path is set in
# <outVar>.  It is rebuilt when kdrc, the platform's style header or any file
# beside the script changes.
set(KD_RESOURCE_OPTION_UNIT_MODELS KD-7310 KD-7320)
set(KD_RESOURCE_EARLIER_MODELS KD-5210 KD-5220)
set(KD_RESOURCE_STYLE_HEADER ${CMAKE_CURRENT_LIST_DIR}/../platform/include/platform/user.h)

function(kd_compile_resources outVar)
  cmake_parse_arguments(ARG "" "MODEL;SCRIPT;OUTPUT_NAME;SYMBOL" "" ${ARGN})
  if(NOT ARG_MODEL OR NOT ARG_SCRIPT)
    message(FATAL_ERROR "kd_compile_resources: MODEL and SCRIPT are required")
  endif()
  if(ARG_MODEL IN_LIST KD_RESOURCE_OPTION_UNIT_MODELS)
    set(generation GENERATION_OPTION_UNIT)
  elseif(ARG_MODEL IN_LIST KD_RESOURCE_EARLIER_MODELS)
    set(generation GENERATION_EARLIER)
  else()
    message(FATAL_ERROR "kd_compile_resources: unknown model '${ARG_MODEL}'")
  endif()
  string(REPLACE "-" "" modelMacro "MODEL_${ARG_MODEL}")
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME resources_${ARG_MODEL})
  endif()
  if(NOT ARG_SYMBOL)
    set(ARG_SYMBOL kdModuleResources)
  endif()

  get_filename_component(script ${ARG_SCRIPT} ABSOLUTE)
  get_filename_component(scriptDir ${script} DIRECTORY)
  file(GLOB_RECURSE scriptFiles CONFIGURE_DEPENDS ${scriptDir}/*)
  get_filename_component(styleHeader ${KD_RESOURCE_STYLE_HEADER} ABSOLUTE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${ARG_OUTPUT_NAME}.cpp)

  add_custom_command(
    OUTPUT ${output}
    COMMAND kdrc --styles ${styleHeader} -D${modelMacro} -D${generation}
            --symbol ${ARG_SYMBOL} -o ${output} ${script}
    DEPENDS kdrc ${script} ${scriptFiles} ${styleHeader}
    COMMENT "Compiling resources of ${ARG_MODEL} (${ARG_OUTPUT_NAME}.cpp)"
    VERBATIM)
  set(${outVar} ${output} PARENT_SCOPE)
endfunction()

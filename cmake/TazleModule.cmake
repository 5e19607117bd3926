# tazle_module(target FILE name SOURCES... [IMPORTS other-module-targets...])
# Builds one module of the system as a shared object in the module directory. Sources are compiled
# with hidden visibility and without unique symbols, so only the descriptor and the export table's
# entries are visible, nothing outside binds to the module, and the runtime can really unload it.
function(tazle_module target)
  cmake_parse_arguments(M "" "FILE" "SOURCES;IMPORTS" ${ARGN})
  add_library(${target} SHARED ${M_SOURCES})
  target_link_libraries(${target} PRIVATE tzplatform ${M_IMPORTS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden -fno-gnu-unique)
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME ${M_FILE}
    LIBRARY_OUTPUT_DIRECTORY ${TAZLE_MODULE_DIR}
    BUILD_RPATH "$ORIGIN;$ORIGIN/.."
    INSTALL_RPATH "$ORIGIN")
endfunction()

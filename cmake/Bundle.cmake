# The VST 3 bundle in the build folder:
#   ${KLARVINE_BUNDLE_DIR}/Contents/x86_64-linux/Klarvine_2_DEMO.so   (Linux)
#   ${KLARVINE_BUNDLE_DIR}/Contents/x86_64-win/Klarvine_2_DEMO.vst3   (Windows)
#   ${KLARVINE_BUNDLE_DIR}/Contents/Resources/...
#
# plugin/CMakeLists.txt names everything that goes into the module and the bundle:
# - klarvine_bundle_resource(<source file> <path below Contents/Resources>) copies a file into
#   the bundle whenever it changes; building the target klarvine_bundle (or the module target
#   Klarvine_2_DEMO) builds the whole bundle.
# - plugin_core is linked into the module whole, so objects that only register themselves are
#   kept.
# Later folders' targets that need the finished bundle (tests, the installer):
# add_dependencies(<t> klarvine_bundle), and read KLARVINE_BUNDLE_DIR.
# Cache variables, so every folder sees them once plugin/ has included this file.
set(KLARVINE_MODULE_NAME Klarvine_2_DEMO CACHE INTERNAL "")
set(KLARVINE_BUNDLE_DIR ${CMAKE_BINARY_DIR}/${KLARVINE_MODULE_NAME}.vst3 CACHE INTERNAL "")
if(WIN32)
    set(KLARVINE_MODULE_DIR ${KLARVINE_BUNDLE_DIR}/Contents/x86_64-win CACHE INTERNAL "")
    set(KLARVINE_MODULE_FILE ${KLARVINE_MODULE_DIR}/${KLARVINE_MODULE_NAME}.vst3 CACHE INTERNAL "")
else()
    set(KLARVINE_MODULE_DIR ${KLARVINE_BUNDLE_DIR}/Contents/x86_64-linux CACHE INTERNAL "")
    set(KLARVINE_MODULE_FILE ${KLARVINE_MODULE_DIR}/${KLARVINE_MODULE_NAME}.so CACHE INTERNAL "")
endif()
set(KLARVINE_RESOURCES_DIR ${KLARVINE_BUNDLE_DIR}/Contents/Resources CACHE INTERNAL "")

function(klarvine_bundle_resource source dest)
    get_filename_component(from ${source} ABSOLUTE)
    set(to ${KLARVINE_RESOURCES_DIR}/${dest})
    string(MAKE_C_IDENTIFIER "bundle_resource_${dest}" target)
    add_custom_command(OUTPUT ${to}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${from} ${to}
        DEPENDS ${from}
        COMMENT "Bundle: Resources/${dest}")
    add_custom_target(${target} DEPENDS ${to})
    add_dependencies(klarvine_bundle ${target})
endfunction()

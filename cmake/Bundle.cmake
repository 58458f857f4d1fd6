# The VST 3 bundle in the build folder:
#   ${KLARVINE_BUNDLE_DIR}/Contents/x86_64-linux/Klarvine_2_DEMO.so   (Linux)
#   ${KLARVINE_BUNDLE_DIR}/Contents/x86_64-win/Klarvine_2_DEMO.vst3   (Windows)
#   ${KLARVINE_BUNDLE_DIR}/Contents/Resources/...
# and the same bundle as it ships, its module without debug info, in ${KLARVINE_SHIP_BUNDLE_DIR}:
# that one is what the setup program carries and what `cmake --install` installs. The module's
# debug info stays beside the build in ${KLARVINE_DEBUG_DIR}, named by the module's debug link.
#
# plugin/CMakeLists.txt names everything that goes into the module and the bundle:
# - klarvine_bundle_resource(<source file> <path below Contents/Resources> [DEPENDS <target>...])
#   copies a file into both bundles whenever it changes; DEPENDS names the targets that make a
#   generated file (a generator other than Ninja sees no file-level dependency across folders).
#   Building the target klarvine_bundle (or the module target Klarvine_2_DEMO) builds both
#   bundles.
# - plugin_core is linked into the module whole, so objects that only register themselves are
#   kept.
# Later folders' targets that need the finished bundle (tests, the installer):
# add_dependencies(<t> klarvine_bundle), and read KLARVINE_BUNDLE_DIR or KLARVINE_SHIP_BUNDLE_DIR.
# Cache variables, so every folder sees them once plugin/ has included this file.
set(KLARVINE_MODULE_NAME Klarvine_2_DEMO CACHE INTERNAL "")
if(WIN32)
    set(arch_dir Contents/x86_64-win)
    set(module_file ${KLARVINE_MODULE_NAME}.vst3)
else()
    set(arch_dir Contents/x86_64-linux)
    set(module_file ${KLARVINE_MODULE_NAME}.so)
endif()
set(KLARVINE_BUNDLE_DIR ${CMAKE_BINARY_DIR}/${KLARVINE_MODULE_NAME}.vst3 CACHE INTERNAL "")
set(KLARVINE_MODULE_DIR ${KLARVINE_BUNDLE_DIR}/${arch_dir} CACHE INTERNAL "")
set(KLARVINE_MODULE_FILE ${KLARVINE_MODULE_DIR}/${module_file} CACHE INTERNAL "")
set(KLARVINE_RESOURCES_DIR ${KLARVINE_BUNDLE_DIR}/Contents/Resources CACHE INTERNAL "")
set(KLARVINE_SHIP_BUNDLE_DIR ${CMAKE_BINARY_DIR}/ship/${KLARVINE_MODULE_NAME}.vst3 CACHE INTERNAL "")
set(KLARVINE_SHIP_MODULE_FILE ${KLARVINE_SHIP_BUNDLE_DIR}/${arch_dir}/${module_file} CACHE INTERNAL "")
set(KLARVINE_DEBUG_DIR ${CMAKE_BINARY_DIR}/debug CACHE INTERNAL "")

# klarvine_strip(<target> <stripped file> <debug file>): after each link, the target's debug info
# goes into <debug file> and <stripped file> becomes the target without it (and without the symbols
# nothing links against), with a debug link that names <debug file>, so a debugger or a crash
# report reader that is pointed at that file still finds every line. <stripped file> may be the
# target's own file. Without objcopy (an unusual toolchain) the file is copied as it is.
function(klarvine_strip target stripped debug)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(strip_option --strip-all)
    else()
        set(strip_option --strip-unneeded)
    endif()
    get_filename_component(stripped_dir ${stripped} DIRECTORY)
    get_filename_component(debug_dir ${debug} DIRECTORY)
    if(NOT CMAKE_OBJCOPY)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E make_directory ${stripped_dir}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${stripped}
            VERBATIM)
        return()
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stripped_dir} ${debug_dir}
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug}
        COMMAND ${CMAKE_OBJCOPY} ${strip_option} --remove-section=.comment
                --add-gnu-debuglink=${debug} $<TARGET_FILE:${target}> ${stripped}
        COMMENT "Stripping ${target}; its debug info goes to ${debug}"
        VERBATIM)
endfunction()

function(klarvine_bundle_resource source dest)
    cmake_parse_arguments(arg "" "" "DEPENDS" ${ARGN})
    get_filename_component(from ${source} ABSOLUTE)
    set(to ${KLARVINE_RESOURCES_DIR}/${dest})
    set(shipped ${KLARVINE_SHIP_BUNDLE_DIR}/Contents/Resources/${dest})
    string(MAKE_C_IDENTIFIER "bundle_resource_${dest}" target)
    add_custom_command(OUTPUT ${to} ${shipped}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${from} ${to}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${from} ${shipped}
        DEPENDS ${from}
        COMMENT "Bundle: Resources/${dest}")
    add_custom_target(${target} DEPENDS ${to} ${shipped})
    if(arg_DEPENDS)
        add_dependencies(${target} ${arg_DEPENDS})
    endif()
    add_dependencies(klarvine_bundle ${target})
endfunction()

# The headless editor of a loaded bundle (our view layer on the test host's controller) and the
# editor-render command, on Linux.
if(TARGET vstgui AND NOT WIN32)
    add_library(editorhost STATIC ${CMAKE_CURRENT_LIST_DIR}/EditorHost.cpp)
    target_include_directories(editorhost PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(editorhost PUBLIC testhost vstgui)
    our_warnings(editorhost)

    # The module's own view classes come along, so descriptions that name them render, and so do
    # the bitmaps the build links into the module, which it draws with unless told otherwise.
    add_executable(editor-render ${CMAKE_CURRENT_LIST_DIR}/EditorRender.cpp)
    target_link_libraries(editor-render PRIVATE editorhost plugin_views module_resources)
    our_warnings(editor-render)

    # A host window for a plug-in's own editor view: top-level X11 window and plug frame.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(TESTHOST_X11 REQUIRED IMPORTED_TARGET cairo xcb fontconfig)
    add_library(testhost_window STATIC ${CMAKE_CURRENT_LIST_DIR}/PlugFrame.cpp)
    target_link_libraries(testhost_window PUBLIC testhost PkgConfig::TESTHOST_X11)
    our_warnings(testhost_window)
endif()

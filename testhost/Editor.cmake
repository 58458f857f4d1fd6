# The headless editor of a loaded bundle (our view layer on the test host's controller) and the
# editor-render command. Linux only, like the editor.
if(TARGET vstgui)
    add_library(editorhost STATIC ${CMAKE_CURRENT_LIST_DIR}/EditorHost.cpp)
    target_include_directories(editorhost PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(editorhost PUBLIC testhost vstgui)
    our_warnings(editorhost)

    # The module's own view classes come along, so descriptions that name them render.
    add_executable(editor-render ${CMAKE_CURRENT_LIST_DIR}/EditorRender.cpp)
    target_link_libraries(editor-render PRIVATE editorhost plugin_views)
    our_warnings(editor-render)
endif()

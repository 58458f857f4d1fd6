# The module's own view classes, as an object library so that the module and the editor-render
# command both carry them (and the factory's registration at load runs in both).
add_library(plugin_views OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/MyControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MyControlFactory.cpp
)
target_include_directories(plugin_views PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(plugin_views PUBLIC vstgui)
our_warnings(plugin_views)

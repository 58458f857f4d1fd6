# The two build-time generators and the tables they share. Included by resource/CMakeLists.txt in
# a native build, and by resource/host/ when cross-building, where they must run on the build
# machine.
# The bitmap table alone, so that a change of the layout does not redraw the bitmaps.
add_library(bitmap_table STATIC ${CMAKE_CURRENT_LIST_DIR}/BitmapTable.cpp)
target_include_directories(bitmap_table PUBLIC ${CMAKE_CURRENT_LIST_DIR})
our_warnings(bitmap_table)

add_library(resource_tables STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ControlTags.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewKinds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UiDescWriter.cpp
)
target_link_libraries(resource_tables PUBLIC bitmap_table)
# The plug-in's tag names (ParamIds.h), a header of constants.
target_include_directories(resource_tables PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../plugin)
our_warnings(resource_tables)

add_executable(make_uidesc ${CMAKE_CURRENT_LIST_DIR}/MakeUiDesc.cpp)
target_link_libraries(make_uidesc PRIVATE resource_tables)
our_warnings(make_uidesc)

find_package(PkgConfig REQUIRED)
pkg_check_modules(ART REQUIRED IMPORTED_TARGET GLOBAL cairo freetype2)
add_executable(make_bitmaps
    ${CMAKE_CURRENT_LIST_DIR}/art/ArtCanvas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/art/ArtControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/art/ArtPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/art/ArtScope.cpp
    ${CMAKE_CURRENT_LIST_DIR}/art/ArtTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/art/MakeBitmaps.cpp
)
target_link_libraries(make_bitmaps PRIVATE bitmap_table PkgConfig::ART)
# The version the splash screen shows: the project's, without its fourth part.
set(shown_version ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
target_compile_definitions(make_bitmaps PRIVATE KLARVINE_SHOWN_VERSION="${shown_version}")
our_warnings(make_bitmaps)

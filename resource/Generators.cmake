# The two build-time generators and the tables they share. Included by resource/CMakeLists.txt in
# a native build, and by resource/host/ when cross-building, where they must run on the build
# machine.
add_library(resource_tables STATIC
    ${CMAKE_CURRENT_LIST_DIR}/BitmapTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlTags.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewKinds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UiDescWriter.cpp
)
target_include_directories(resource_tables PUBLIC ${CMAKE_CURRENT_LIST_DIR})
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
target_link_libraries(make_bitmaps PRIVATE resource_tables PkgConfig::ART)
our_warnings(make_bitmaps)

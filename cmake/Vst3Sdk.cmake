# Debian's VST 3 SDK sources (juce-modules-source-data) as static libraries: vst3sdk for the
# plug-in side, vst3sdk_hosting for our test host. Never copied into the repository.
set(VST3_SDK_ROOT /usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK
    CACHE PATH "Root of the VST 3 SDK sources (pluginterfaces, base, public.sdk)")
if(NOT EXISTS ${VST3_SDK_ROOT}/pluginterfaces/base/funknown.h)
    message(FATAL_ERROR "VST 3 SDK not found in ${VST3_SDK_ROOT}: install juce-modules-source-data")
endif()

# The SDK's headers are outside code: SYSTEM, so our warnings never trip on them. fdebug.h
# stops unless RELEASE or DEVELOPMENT is defined.
function(vst3sdk_library name)
    list(TRANSFORM ARGN PREPEND ${VST3_SDK_ROOT}/)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} SYSTEM PUBLIC ${VST3_SDK_ROOT})
    target_compile_definitions(${name} PUBLIC RELEASE=1)
    set_target_properties(${name} PROPERTIES
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    # The SDK's own sources trip warnings we do not own.
    target_compile_options(${name} PRIVATE -w)
endfunction()

vst3sdk_library(vst3sdk
    pluginterfaces/base/conststringtable.cpp
    pluginterfaces/base/coreiids.cpp
    pluginterfaces/base/funknown.cpp
    pluginterfaces/base/ustring.cpp
    base/source/baseiids.cpp
    base/source/fbuffer.cpp
    base/source/fdebug.cpp
    base/source/fobject.cpp
    base/source/fstreamer.cpp
    base/source/fstring.cpp
    base/source/updatehandler.cpp
    base/thread/source/flock.cpp
    public.sdk/source/common/memorystream.cpp
    public.sdk/source/common/pluginview.cpp
    public.sdk/source/vst/vstbus.cpp
    public.sdk/source/vst/vstcomponent.cpp
    public.sdk/source/vst/vstcomponentbase.cpp
    public.sdk/source/vst/vsteditcontroller.cpp
    public.sdk/source/vst/vstinitiids.cpp
    public.sdk/source/vst/vstparameters.cpp
)
if(WIN32)
    target_link_libraries(vst3sdk PUBLIC ole32)
else()
    target_link_libraries(vst3sdk PUBLIC Threads::Threads)
endif()

# Host and plug-in pass SDK objects across the module boundary, each side with its own hidden
# copy of the interfaces' type info: the vptr check would flag every such call.
if(KLARVINE_SANITIZE STREQUAL "address-undefined")
    target_compile_options(vst3sdk PUBLIC -fno-sanitize=vptr)
endif()

vst3sdk_library(vst3sdk_hosting
    public.sdk/source/vst/hosting/hostclasses.cpp
    public.sdk/source/vst/hosting/pluginterfacesupport.cpp
)
target_link_libraries(vst3sdk_hosting PUBLIC vst3sdk)

// The edit controller component: interfaces, states, texts, MIDI mapping, messages.
#include "EffController.h"
#include "EditorDelegate.h"

#include "EffUIMessageController.h"
#include "LookAheadMessage.h"
#include "ParamIds.h"
#include "ParamTexts.h"
#include "ProcessorState.h"
#include "TextConversions.h"
#include "TextMessage.h"
#include "genParameter.h"

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/ibstream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

using namespace ParamIds;

namespace MyCompanyName
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

struct MidiMapRow
{
    CtrlNumber controller;
    ParamID tag;
};

// clang-format off
constexpr MidiMapRow midiControllerMap[] = {
    {7,  kTagOutputGain},
    {12, kTagAttackThresh},
    {13, kTagSkipPattern},
    {16, kTagHoldOpenTime},
    {17, kTagBeatSkip},
    {18, kTagTriggerLevel},
    {19, kTagAB},
    {64, kTagLinkChannels},
    {65, kTagDuck},
    {66, kTagSuppressClicks},
    {67, kTagBypass},
    {68, kTagMonitorTrigger},
    {71, kTagLoCutFreq},
    {72, kTagReleaseTime},
    {73, kTagAttackTime},
    {74, kTagHiCutFreq},
    {80, kTagAttackShape},
    {81, kTagReleaseShape},
    {91, kTagRange},
    {92, kTagReleaseThresh},
    {93, kTagDelayAttTime},
    {94, kTagForceRelTime},
    {95, kTagHoldClosedTime},
};
// clang-format on
static_assert (std::size (midiControllerMap) == 23);

} // namespace

EffController::EffController() : dataExchangeReceiver (static_cast<IDataExchangeReceiver*> (this))
{
}

EffController::~EffController()
{
    stopUiThreadTimer();
    // Sub-controllers that outlive the controller must not call back into it.
    for (auto* messageController : messageControllers)
        messageController->controllerGone();
    messageControllers.clear();
}

tresult PLUGIN_API EffController::queryInterface (const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    auto answer = [&] (void* pointer)
    {
        addRef();
        *obj = pointer;
        return kResultOk;
    };
    if (FUnknownPrivate::iidEqual (iid, IDataExchangeReceiver::iid))
        return answer (static_cast<IDataExchangeReceiver*> (this));
    if (FUnknownPrivate::iidEqual (iid, IEditController::iid))
        return answer (static_cast<IEditController*> (this));
    if (FUnknownPrivate::iidEqual (iid, IEditController2::iid))
        return answer (static_cast<IEditController2*> (this));
    if (FUnknownPrivate::iidEqual (iid, IPluginBase::iid))
        return answer (static_cast<IPluginBase*> (static_cast<ComponentBase*> (this)));
    if (FUnknownPrivate::iidEqual (iid, IConnectionPoint::iid))
        return answer (static_cast<IConnectionPoint*> (this));
    if (FUnknownPrivate::iidEqual (iid, IMidiMapping::iid))
        return answer (static_cast<IMidiMapping*> (this));
    // FUnknown, IDependent and FObject; IUnitInfo of the base is deliberately not exposed.
    return FObject::queryInterface (iid, obj);
}

tresult PLUGIN_API EffController::initialize (FUnknown* context)
{
    scopeReadPosition = 0;
    minInputLevel = maxInputLevel = minOutputLevel = maxOutputLevel = -1e15f;

    auto result = EditControllerEx1::initialize (context);
    if (result != kResultOk)
        return result;

    uiThread = std::this_thread::get_id();
    if (!buildParameters())
    {
        parameters.removeAll();
        return kOutOfMemory;
    }
    startUiThreadTimer();
    return kResultOk;
}

tresult PLUGIN_API EffController::terminate()
{
    stopUiThreadTimer();
    dropQueuedBlocks();
    pendingLatencyRestart.store (false);
    return EditControllerEx1::terminate();
}

tresult PLUGIN_API EffController::disconnect (IConnectionPoint* other)
{
    // Queued blocks carry addresses into the processor, which may go away after this.
    dropQueuedBlocks();
    return EditControllerEx1::disconnect (other);
}

tresult PLUGIN_API EffController::setComponentState (IBStream* state)
{
    if (!state)
        return kResultFalse;
    serviceUiThread();

    // All or nothing: a short stream changes no value.
    float values[ProcessorState::kValueCount];
    if (!ProcessorState::read (state, values))
        return kResultFalse;

    auto show = [this] (ParamID tag, float value)
    {
        if (!std::isnan (value))
            setValue (tag, static_cast<ParamValue> (value));
    };
    const float selector = values[ProcessorState::kSelector];
    show (kTagAB, selector);
    show (kTagBypass, values[ProcessorState::kBypass]);
    // A NaN selector selects A.
    const float* set =
        ProcessorState::selectsSetB (selector) ? values + ProcessorState::kSetSize : values;
    for (int32 tag = ProcessorState::kSetA; tag < kStoredParamCount; ++tag)
        show (static_cast<ParamID> (tag), set[tag]);
    return kResultOk;
}

tresult PLUGIN_API EffController::getState (IBStream* state)
{
    if (!state)
        return kResultFalse;
    IBStreamer streamer (state, kLittleEndian);
    return streamer.writeInt8u (0) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API EffController::setState (IBStream* state)
{
    if (!state)
        return kResultFalse;
    serviceUiThread();
    IBStreamer streamer (state, kLittleEndian);
    uint8 byteOrder = 0;
    if (!streamer.readInt8u (byteOrder))
        return kResultFalse;
    // The byte only records the writer's byte order; the message text is not in the stream,
    // so there is nothing to swap, whatever its value.
    char text[kHostTextUnits * 3 + 1];
    getMessageText (text, static_cast<int32> (sizeof (text)));
    for (auto* messageController : messageControllers)
        messageController->showText (text);
    return kResultOk;
}

tresult PLUGIN_API EffController::getParameterInfo (int32 paramIndex, ParameterInfo& info)
{
    if (paramIndex < 0 || paramIndex >= parameters.getParameterCount())
        return kResultFalse;
    return EditControllerEx1::getParameterInfo (paramIndex, info);
}

tresult PLUGIN_API EffController::getParamStringByValue (ParamID tag, ParamValue valueNormalized,
                                                         String128 string)
{
    if (!string)
        return kResultFalse;
    Parameter* parameter = getParameterObject (tag);
    if (!parameter)
        return kResultFalse;
    // A genParameter formats any value itself; the SDK's own parameters index or print it and
    // get it within 0..1 first.
    if (dynamic_cast<genParameter*> (parameter))
        return EditControllerEx1::getParamStringByValue (tag, valueNormalized, string);
    valueNormalized = clampNormalized (valueNormalized);
    if (dynamic_cast<StringListParameter*> (parameter))
        return EditControllerEx1::getParamStringByValue (tag, valueNormalized, string);
    // The SDK prints a plain value through the C library, in the host's locale.
    formatPlainValue (parameter->getInfo().stepCount, valueNormalized,
                      reinterpret_cast<TextUnit*> (string));
    return kResultTrue;
}

tresult PLUGIN_API EffController::getParamValueByString (ParamID tag, TChar* string,
                                                         ParamValue& valueNormalized)
{
    if (!string)
        return kResultFalse;
    Parameter* parameter = getParameterObject (tag);
    if (!parameter)
        return kResultFalse;

    // At most 128 units of the host's text are read, terminated here.
    TChar text[kHostTextUnits + 1];
    int32 length = 0;
    for (; length < kHostTextUnits && string[length] != 0; ++length)
        text[length] = string[length];
    text[length] = 0;
    const auto* typed = reinterpret_cast<const TextUnit*> (text);

    if (dynamic_cast<genParameter*> (parameter))
        return EditControllerEx1::getParamValueByString (tag, text, valueNormalized);

    if (auto* list = dynamic_cast<StringListParameter*> (parameter))
    {
        if (EditControllerEx1::getParamValueByString (tag, text, valueNormalized) == kResultTrue)
            return kResultTrue;
        // An entry in another case or with blanks around it, or a note value written another
        // way ("1/8 dotted" for "3/16").
        constexpr int32 kMostEntries = 32;
        int32 count = list->getInfo().stepCount + 1;
        if (count < 1 || count > kMostEntries)
            return kResultFalse;
        char entries[kMostEntries][kValueTextSize];
        const char* names[kMostEntries];
        for (int32 i = 0; i < count; ++i)
        {
            String128 entry{};
            list->toString (list->toNormalized (i), entry);
            int32 n = 0;
            for (; n < kValueTextSize - 1 && entry[n] != 0; ++n)
                entries[i][n] = entry[n] < 0x80 ? static_cast<char> (entry[n]) : '?';
            entries[i][n] = 0;
            names[i] = entries[i];
        }
        int32 index = readListEntry (typed, names, count);
        if (index < 0)
            return kResultFalse;
        valueNormalized = list->toNormalized (index);
        return kResultTrue;
    }

    // The SDK's plain parameters: "On" and "Off", or the number itself, read like any other.
    return parsePlainValue (typed, parameter->getInfo().stepCount, valueNormalized) ? kResultTrue
                                                                                    : kResultFalse;
}

tresult PLUGIN_API EffController::setParamNormalized (ParamID tag, ParamValue value)
{
    // The SDK's clamp lets a NaN through into the parameter.
    if (std::isnan (value))
        return kResultFalse;
    serviceUiThread();
    return EditControllerEx1::setParamNormalized (tag, value);
}

IPlugView* PLUGIN_API EffController::createView (FIDString name)
{
    if (!name || std::strcmp (name, "editor") != 0)
        return nullptr;
    // The editor from the bundle's UI description; none when it cannot be read.
    try
    {
        auto* editor = new VSTGUI::VST3Editor (this, "view", "editor.uidesc");
        if (!editor->hasDescription())
        {
            editor->release();
            return nullptr;
        }
        editor->setDelegate (std::make_unique<EditorDelegate> (this));
        return editor;
    }
    catch (...)
    {
        return nullptr;
    }
}

tresult PLUGIN_API EffController::getMidiControllerAssignment (int32 busIndex, int16 /*channel*/,
                                                               CtrlNumber midiControllerNumber,
                                                               ParamID& id)
{
    if (busIndex != 0)
        return kResultFalse;
    for (const auto& row : midiControllerMap)
    {
        if (row.controller == midiControllerNumber)
        {
            id = row.tag;
            return kResultOk;
        }
    }
    return kResultFalse;
}

tresult PLUGIN_API EffController::notify (IMessage* message)
{
    if (!message)
        return kInvalidArgument;
    serviceUiThread();

    IAttributeList* attributes = message->getAttributes();
    FIDString id = message->getMessageID();
    if (id && attributes && std::strcmp (id, kLookAheadMessageId) == 0)
    {
        double value = 0.;
        if (attributes->getFloat (kLookAheadValueAttribute, value) == kResultOk)
        {
            // The processor may announce it from the audio thread; the host is asked on the UI
            // thread only.
            pendingLatencyRestart.store (true, std::memory_order_release);
            serviceUiThread();
        }
    }

    if (dataExchangeReceiver.onMessage (message))
        return kResultOk;

    // "TextMessage" as the base answers it, with a conversion that cannot throw, a test of the
    // attribute list, which the base reads without one, and a terminated text.
    if (!isTextMessage (message))
        return kResultFalse;
    char text[kTextMessageUnits * 3 + 1];
    if (!readTextMessage (message, text, static_cast<int32> (sizeof (text))))
        return kResultFalse;
    return receiveText (text);
}

tresult EffController::sendTextMessage (const char8* utf8) const
{
    IMessage* message = allocateMessage();
    if (!message)
        return kResultFalse;
    tresult result = kResultFalse;
    if (IAttributeList* attributes = message->getAttributes())
    {
        TChar wide[kTextMessageUnits + 1];
        utf8ToUtf16 (utf8, reinterpret_cast<TextUnit*> (wide), kTextMessageUnits + 1);
        message->setMessageID ("TextMessage");
        attributes->setString ("Text", wide);
        result = sendMessage (message);
    }
    message->release();
    return result;
}

IMessageSubController* EffController::createSubController (const char* name)
{
    if (!name || std::strcmp (name, "MessageController") != 0)
        return nullptr;
    auto* messageController = new (std::nothrow) MessageController (this);
    if (!messageController)
        return nullptr;
    addMessageController (messageController);
    return messageController;
}

void EffController::addMessageController (MessageController* messageController)
{
    try
    {
        messageControllers.push_back (messageController);
    }
    catch (...)
    {
        // Not listed, it misses only the text pushed by a later setState.
    }
}

void EffController::removeMessageController (MessageController* messageController)
{
    auto it = std::find (messageControllers.begin(), messageControllers.end(), messageController);
    if (it != messageControllers.end())
        messageControllers.erase (it);
}

void EffController::storeMessageText (const char* utf8)
{
    utf8ToUtf16 (utf8, reinterpret_cast<TextUnit*> (defaultMessageText), kHostTextUnits);
}

void EffController::getMessageText (char* dest, int32 capacity) const
{
    utf16ToUtf8 (reinterpret_cast<const TextUnit*> (defaultMessageText), kHostTextUnits, dest,
                 capacity);
}

} // namespace MyCompanyName

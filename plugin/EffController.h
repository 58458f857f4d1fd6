// The edit controller component: parameters and their texts, MIDI mapping, controller state,
// latency restarts, meter reception and the message sub-controllers.
#pragma once

#include "SubControllerViews.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstdataexchange.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "public.sdk/source/vst/utility/dataexchange.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vstgui/lib/platform/uithreadtimer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

struct MeterBlock;

template <typename ControllerType> class EffUIMessageController;

namespace MyCompanyName
{

class EffController : public Steinberg::Vst::EditControllerEx1,
                      public Steinberg::Vst::IMidiMapping,
                      public Steinberg::Vst::IDataExchangeReceiver
{
public:
    using MessageController = EffUIMessageController<EffController>;

    static constexpr Steinberg::int32 kNamedParamCount = 63;
    static constexpr Steinberg::int32 kParamCount = 639;

    EffController();
    ~EffController() override;

    //--- IPluginBase
    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    //--- IConnectionPoint
    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;

    //--- IEditController
    Steinberg::tresult PLUGIN_API setComponentState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getParameterInfo (Steinberg::int32 paramIndex,
                                                    Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue (Steinberg::Vst::ParamID tag,
                                                         Steinberg::Vst::ParamValue valueNormalized,
                                                         Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API
    getParamValueByString (Steinberg::Vst::ParamID tag, Steinberg::Vst::TChar* string,
                           Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::tresult PLUGIN_API setParamNormalized (Steinberg::Vst::ParamID tag,
                                                      Steinberg::Vst::ParamValue value) override;
    Steinberg::IPlugView* PLUGIN_API createView (Steinberg::FIDString name) override;

    //--- IMidiMapping
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment (
        Steinberg::int32 busIndex, Steinberg::int16 channel,
        Steinberg::Vst::CtrlNumber midiControllerNumber, Steinberg::Vst::ParamID& id) override;

    //--- IDataExchangeReceiver
    void PLUGIN_API queueOpened (Steinberg::Vst::DataExchangeUserContextID userContextID,
                                 Steinberg::uint32 blockSize,
                                 Steinberg::TBool& dispatchOnBackgroundThread) override;
    void PLUGIN_API queueClosed (Steinberg::Vst::DataExchangeUserContextID userContextID) override;
    void PLUGIN_API onDataExchangeBlocksReceived (
        Steinberg::Vst::DataExchangeUserContextID userContextID, Steinberg::uint32 numBlocks,
        Steinberg::Vst::DataExchangeBlock* blocks, Steinberg::TBool onBackgroundThread) override;

    //--- Editor side
    // The sub-controller a UI description names; the caller (the editor's view tree) owns it.
    // Null for every name but "MessageController".
    IMessageSubController* createSubController (const char* name);
    // The controller's UI-thread time: queued meter blocks and latency restarts are handled
    // here. The editor's idle calls it, and so does the controller's own UI-thread timer where
    // it has one (always on Windows; on Linux where the host context offers a run loop).
    void onUiThreadIdle();
    // How often the UI-thread timer gives that time: within one of the host's display frames.
    static constexpr Steinberg::uint32 kUiThreadTimerMs = 16;
    // How long the editor must hold a kick button's press for the host's processing to see it:
    // two of the host's blocks as the meter blocks report them (0 before the first).
    Steinberg::uint32 editHoldMs() const;
    static constexpr Steinberg::uint32 kMaximumEditHoldMs = 1000;

    //--- Message sub-controllers
    void addMessageController (MessageController* messageController);
    void removeMessageController (MessageController* messageController);
    // Stores UTF-8 text as at most 127 UTF-16 units, never splitting a surrogate pair.
    void storeMessageText (const char* utf8);
    // The stored text as UTF-8 into `dest` of `capacity` bytes, always terminated.
    void getMessageText (char* dest, Steinberg::int32 capacity) const;

    // Messages to the processor through the component connection.
    Steinberg::Vst::IMessage* allocateMessage() const
    {
        return EditControllerEx1::allocateMessage();
    }
    Steinberg::tresult sendMessage (Steinberg::Vst::IMessage* message) const
    {
        return EditControllerEx1::sendMessage (message);
    }
    // "TextMessage" with the text cut to kTextMessageUnits UTF-16 units, never inside a
    // character.
    Steinberg::tresult sendTextMessage (const Steinberg::char8* utf8) const;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return EditControllerEx1::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return EditControllerEx1::release(); }

    // The size of a meter block and how many can wait for the UI thread.
    static constexpr Steinberg::uint32 kMeterBlockSize = 88;
    static constexpr Steinberg::uint32 kPendingBlockCapacity = 16;

private:
    bool buildParameters();
    bool onUiThread() const { return std::this_thread::get_id() == uiThread; }
    // Runs queued work when called on the UI thread; cheap when nothing is queued. Besides
    // onUiThreadIdle, only the host's calls that hand the controller something run it (notify,
    // the data-exchange callbacks, setParamNormalized, setComponentState, setState): that is
    // how a host without a run loop, outside the editor, still gets its latency restart. Calls
    // that only ask (getParamNormalized, getParamStringByValue, getState, createView, ...)
    // never run it, so reading a value changes nothing. THREADS.md has the whole map.
    void serviceUiThread();
    void receiveBlocks (Steinberg::uint32 numBlocks,
                        const Steinberg::Vst::DataExchangeBlock* blocks);
    void receiveBlock (const Steinberg::Vst::DataExchangeBlock& block, bool last);
    void receiveHistory (const MeterBlock& meter);
    void syncParameters (const MeterBlock& meter);
    void queueBlocks (Steinberg::uint32 numBlocks, const Steinberg::Vst::DataExchangeBlock* blocks);
    void dropQueuedBlocks();
    // The timer on the thread that initialized the controller, from initialize to terminate.
    void startUiThreadTimer();
    void stopUiThreadTimer();
    static void onTimerTick (void* controller);
    // Sets a value without the UI-thread check of the host-facing setParamNormalized.
    void setValue (Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value)
    {
        EditControllerEx1::setParamNormalized (tag, value);
    }

    Steinberg::Vst::DataExchangeReceiverHandler dataExchangeReceiver;
    Steinberg::int32 scopeReadPosition = 0;
    float minInputLevel = 0.f;
    float maxInputLevel = 0.f;
    float minOutputLevel = 0.f;
    float maxOutputLevel = 0.f;
    float hostBlockSeconds = 0.f; // the longest block of the last meter block
    std::vector<MessageController*> messageControllers;
    Steinberg::Vst::String128 defaultMessageText{};

    // Work that arrived off the UI thread, handed over without locks.
    std::thread::id uiThread;
    std::atomic<bool> pendingLatencyRestart{false};
    // The processor's count of latency changes made while processing, as the last meter block
    // carried it: a new count asks the host for one restart.
    uint16_t latencySequence = 0;
    void restartIfLatencyChanged();
    struct PendingBlock
    {
        uint8_t bytes[kMeterBlockSize];
        Steinberg::Vst::DataExchangeBlockID blockID;
    };
    std::array<PendingBlock, kPendingBlockCapacity> pendingBlocks{};
    std::atomic<uint32_t> pendingWrite{0};
    std::atomic<uint32_t> pendingRead{0};
    // Set by a queue closed off the UI thread: the blocks waiting point into a processor that
    // may be gone, so the UI thread drops them before it reads any.
    std::atomic<bool> dropPendingBlocks{false};
    std::atomic_flag producerBusy = ATOMIC_FLAG_INIT;
    bool servicing = false;

    std::unique_ptr<VSTGUI::UIThreadTimer> uiThreadTimer;
};

} // namespace MyCompanyName

// The bundle's own editor in a host window on X11 (run under xvfb-run): opened through
// createView, driven by real X events (clicks, wheels, drags, typing, Tab, an open menu under the
// pointer) and by keys the host passes on, its meters fed by the processor, opened and closed
// often.
#include "ParamIds.h"
#include "PlugFrame.h"
#include "RunLoop.h"
#include "TestHost.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <xcb/xcb.h>

using namespace ParamIds;
using namespace Steinberg;
using TestHost::EditRecord;
using namespace std::chrono_literals;

namespace
{

constexpr int kWidth = 810, kHeight = 480;
// Places in the editor, from its layout.
constexpr int kDuckX = 525, kDuckY = 295; // the Duck button, 50 by 40 at 500, 275
constexpr int kGainX = 160, kGainY = 48;  // the Output Gain slider, 100 by 20 at 110, 38
constexpr double kGainWheelStep = 0.0075;
constexpr int kRangeX = 685, kRangeY = 350; // the Range field, 60 by 16 at 655, 342
constexpr int kKnobX = 525, kKnobY = 90;    // the Attack Time knob's centre, in its field
constexpr int kMenuX = 527, kMenuY = 212;   // the Attack Shape menu, 65 by 20 at 495, 202
constexpr int kSkipX = 748, kSkipY = 421;   // inside the Skip Pattern field (745, 417)
constexpr uint32_t kOpenField = 0xf5f5f5;   // an open field's box
constexpr uint32_t kLitRow = 0x466eb4;      // the row under the pointer in an open list
constexpr Steinberg::Vst::ParamID kRange = 15, kSkipPattern = 19, kAttackTime = 28;
// The host's codes for Tab and Return (VST 3's virtual keys), and its Shift.
constexpr Steinberg::int16 kHostTab = 2, kHostReturn = 4, kHostShift = 1;

// The host owns the process: at its end it frees cairo's and fontconfig's caches, which the
// plug-in's drawing filled, so that only real leaks are reported.
class DrawingCaches : public ::testing::Environment
{
public:
    void TearDown() override
    {
        cairo_debug_reset_static_data();
        FcFini();
    }
};
[[maybe_unused]] ::testing::Environment* const drawingCaches =
    ::testing::AddGlobalTestEnvironment (new DrawingCaches);

bool xdotool (const std::string& args)
{
    return std::system (("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// A move of the pointer. Without --sync, which waits for a move that never comes when the
// pointer is there already; the server takes the requests in order anyway.
std::string at (int x, int y)
{
    return "mousemove " + std::to_string (x) + " " + std::to_string (y);
}

// The keyboard as a display without a window manager starts: it follows the pointer. Tests
// before may have left the focus on a window that is gone, and then no key arrives anywhere.
void keyboardFollowsThePointer()
{
    xcb_connection_t* c = xcb_connect (nullptr, nullptr);
    if (!xcb_connection_has_error (c))
    {
        xcb_set_input_focus (c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                             XCB_CURRENT_TIME);
        xcb_flush (c);
        xcb_get_input_focus_reply_t* r =
            xcb_get_input_focus_reply (c, xcb_get_input_focus (c), nullptr); // a round trip
        free (r);
    }
    xcb_disconnect (c);
}

std::string renderPath (const std::string& name)
{
    std::filesystem::create_directories (EDITOR_RENDER_DIR);
    return std::string (EDITOR_RENDER_DIR) + "/" + name + ".png";
}

class EditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run under xvfb-run";
        std::string error;
        module = TestHost::Module::load (KLARVINE_BUNDLE_PATH, error);
        ASSERT_TRUE (module) << error;
        plug = std::make_unique<TestHost::PlugProvider> (*module, host);
        ASSERT_TRUE (plug->ok()) << plug->error();
        frame = std::make_unique<TestHost::PlugFrame> (host.runLoop());
        window = std::make_unique<TestHost::TopLevelWindow> (kWidth, kHeight);
        ASSERT_TRUE (window->ok());
        keyboardFollowsThePointer();
    }
    void TearDown() override
    {
        close();
        window.reset();
        frame.reset();
        plug.reset();
        module.reset();
    }

    IPlugView* open()
    {
        view = plug->controller()->createView ("editor");
        if (!view)
            return nullptr;
        view->setFrame (frame.get());
        if (view->attached (reinterpret_cast<void*> (static_cast<uintptr_t> (window->id())),
                            kPlatformTypeX11EmbedWindowID) != kResultOk)
        {
            ADD_FAILURE() << "attached refused";
            return nullptr;
        }
        pump (150ms);
        return view;
    }
    void close()
    {
        if (!view)
            return;
        EXPECT_EQ (view->removed(), kResultOk);
        view->setFrame (nullptr);
        view->release();
        view = nullptr;
    }
    void pump (std::chrono::milliseconds d) { host.runLoop().runFor (d); }
    std::vector<EditRecord> edits() { return plug->handler().edits(); }
    uint32_t pixel (int x, int y)
    {
        const auto p = window->pixels (x, y, 1, 1);
        return p.empty() ? 0 : p[0];
    }
    std::string text (Steinberg::Vst::ParamID id)
    {
        Steinberg::Vst::String128 t{};
        plug->controller()->getParamStringByValue (id, plug->controller()->getParamNormalized (id),
                                                   t);
        std::string out;
        for (int i = 0; i < 128 && t[i]; ++i)
            out += static_cast<char> (t[i]);
        return out;
    }
    // Begin, one perform and end, all for one parameter.
    void expectOneEdit (Steinberg::Vst::ParamID id)
    {
        const auto e = edits();
        ASSERT_EQ (e.size(), 3u);
        EXPECT_EQ (e[0].kind, EditRecord::kBegin);
        EXPECT_EQ (e[1].kind, EditRecord::kPerform);
        EXPECT_EQ (e[2].kind, EditRecord::kEnd);
        for (const auto& r : e)
            EXPECT_EQ (r.id, id);
    }

    TestHost::RunLoopHostContext host;
    std::unique_ptr<TestHost::Module> module;
    std::unique_ptr<TestHost::PlugProvider> plug;
    std::unique_ptr<TestHost::PlugFrame> frame;
    std::unique_ptr<TestHost::TopLevelWindow> window;
    IPlugView* view{nullptr};
};

} // namespace

TEST_F (EditorWindow, OpensAsAnX11ChildTakesClicksAndWheelsAndReopens)
{
    IPlugView* v = plug->controller()->createView ("editor");
    ASSERT_NE (v, nullptr);
    EXPECT_EQ (v->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_NE (v->isPlatformTypeSupported (kPlatformTypeHWND), kResultTrue);
    ViewRect r;
    ASSERT_EQ (v->getSize (&r), kResultTrue);
    EXPECT_EQ (r.getWidth(), kWidth);
    EXPECT_EQ (r.getHeight(), kHeight);
    EXPECT_EQ (v->canResize(), kResultFalse);
    v->release();

    ASSERT_TRUE (open());
    const auto kids = window->children();
    ASSERT_EQ (kids.size(), 1u);
    EXPECT_EQ (window->windowSize (kids[0]), std::make_pair (kWidth, kHeight));
    EXPECT_GT (host.runLoop().timerCount(), 0u);

    plug->handler().clear();
    ASSERT_TRUE (xdotool ("mousemove --sync " + std::to_string (kDuckX) + " " +
                          std::to_string (kDuckY) + " click 1"));
    pump (150ms);
    auto e = edits();
    ASSERT_EQ (e.size(), 3u);
    EXPECT_EQ (e[0].kind, EditRecord::kBegin);
    EXPECT_EQ (e[1].kind, EditRecord::kPerform);
    EXPECT_EQ (e[1].id, 6u);
    EXPECT_EQ (e[1].value, 1.0);
    EXPECT_EQ (e[2].kind, EditRecord::kEnd);

    plug->handler().clear();
    const double gain = plug->controller()->getParamNormalized (kTagOutputGain);
    ASSERT_TRUE (xdotool ("mousemove --sync " + std::to_string (kGainX) + " " +
                          std::to_string (kGainY) + " click 4"));
    pump (150ms);
    e = edits();
    ASSERT_GE (e.size(), 2u);
    EXPECT_EQ (e[0].kind, EditRecord::kBegin);
    EXPECT_EQ (e[0].id, 11u);
    EXPECT_EQ (e[1].kind, EditRecord::kPerform);
    EXPECT_NEAR (e[1].value, std::min (1., gain + kGainWheelStep), 1e-6);
    pump (600ms); // the wheel gesture ends half a second after its last step
    e = edits();
    ASSERT_FALSE (e.empty());
    EXPECT_EQ (e.back().kind, EditRecord::kEnd);
    EXPECT_EQ (e.back().id, 11u);

    pump (300ms); // the duck fade is over
    EXPECT_TRUE (window->screenshot (std::string (EDITOR_OUTPUT_DIR) + "/editor-window.png"));

    close();
    EXPECT_TRUE (window->children().empty());
    ASSERT_TRUE (open());
    EXPECT_EQ (window->children().size(), 1u);
}

TEST_F (EditorWindow, MetersMoveWhileAudioRuns)
{
    ASSERT_TRUE (open());
    TestHost::ProcessSession session (*plug, 48000., 512);
    ASSERT_EQ (session.start(), kResultOk);
    // The input meters (100 by 8 at 555, 7) and the scope (288 by 265 at 22, 65).
    const auto metersBefore = window->pixels (555, 7, 100, 8);
    const auto scopeBefore = window->pixels (22, 65, 288, 265);
    const double timeBarBefore = plug->controller()->getParamNormalized (kTagTimeBar);
    double phase = 0.;
    for (int block = 0; block < 120; ++block)
    {
        for (int i = 0; i < 512; ++i, phase += 2 * M_PI * 220. / 48000.)
            session.in (0)[i] = session.in (1)[i] = static_cast<float> (0.9 * std::sin (phase));
        ASSERT_EQ (session.run (512), kResultOk);
        host.runLoop().pump();
    }
    pump (100ms);
    EXPECT_GT (plug->controller()->getParamNormalized (kTagMaxInput),
               0.9); // Max Input for a loud sine
    EXPECT_NE (plug->controller()->getParamNormalized (kTagTimeBar), timeBarBefore);
    EXPECT_NE (window->pixels (555, 7, 100, 8), metersBefore);
    EXPECT_NE (window->pixels (22, 65, 288, 265), scopeBefore);
    EXPECT_TRUE (
        window->screenshot (std::string (EDITOR_OUTPUT_DIR) + "/editor-window-meters.png"));
    session.stop();
}

// A host that passes only each block's last value to the processor: a quick click on a kick
// button, press and release inside one block, still acts once, because the editor holds the
// press for 50 ms or two of the host's blocks, whichever is longer, drawn pressed meanwhile.
TEST_F (EditorWindow, AQuickKickClickActsInAHostThatPassesOnlyTheLastValue)
{
    constexpr double kRate = 48000.;
    constexpr Vst::ParamID kNextPattern = 57;
    constexpr int kNextX = 780, kNextY = 453; // the Next Pattern button, 20 by 20 at 770, 443
    auto skipPattern = [this]
    {
        const auto state = plug->getState();
        float value = 0.f;
        std::memcpy (&value, state.data() + 4 * 19, 4); // set A's Skip Pattern
        return std::lround (value * 999.f);
    };
    ASSERT_TRUE (open());
    const auto normalLook = window->pixels (770, 443, 20, 20);

    struct Case
    {
        int32 block;
        double holdMs; // the least the press must stand
    };
    const Case cases[] = {{256, 50.}, {4096, 2 * 4096 * 1000. / kRate}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.block);
        TestHost::ProcessSession session (*plug, kRate, c.block);
        ASSERT_EQ (session.start(), kResultOk);
        TestHost::LastValueFeed hostFeed (plug->handler());
        const auto blockTime =
            std::chrono::microseconds (static_cast<int64_t> (c.block * 1e6 / kRate));
        // While the editor holds the press (its last edit of Next Pattern is 1), whether the
        // button was ever seen drawn pressed.
        bool lookedPressed = false;
        auto held = [this]
        {
            const auto e = edits();
            for (auto it = e.rbegin(); it != e.rend(); ++it)
                if (it->id == kNextPattern && it->kind == EditRecord::kPerform)
                    return it->value == 1.0;
            return false;
        };
        // One block as a real-time host runs it: the editor's time, then the block with the
        // last value of each edit since the previous one. Answers the Next Pattern value fed.
        auto runBlock = [&]() -> std::optional<double>
        {
            const auto end = std::chrono::steady_clock::now() + blockTime;
            do
            {
                pump (2ms);
                if (held())
                    lookedPressed =
                        lookedPressed || window->pixels (770, 443, 20, 20) != normalLook;
            } while (std::chrono::steady_clock::now() < end);
            std::optional<double> fed;
            for (const auto& change : hostFeed.feed (session.inputChanges()))
                if (change.id == kNextPattern)
                    fed = change.value;
            EXPECT_EQ (session.run (c.block), kResultOk);
            return fed;
        };
        // Meter blocks tell the controller the host's block length.
        for (int i = 0; i < 6; ++i)
            runBlock();
        const long before = skipPattern();

        // From elsewhere: a synchronous move to where the pointer already is would wait for ever.
        ASSERT_TRUE (xdotool ("mousemove 0 0 mousemove --sync " + std::to_string (kNextX) + " " +
                              std::to_string (kNextY) + " click 1"));
        const auto clicked = std::chrono::steady_clock::now();
        int pressBlock = -1, releaseBlock = -1;
        std::chrono::steady_clock::time_point releaseSeen;
        lookedPressed = false;
        auto since = [] (std::chrono::steady_clock::time_point t)
        { return std::chrono::steady_clock::now() - t; };
        // Until a while after the release, for the button to draw it.
        for (int b = 0; releaseBlock < 0 ? since (clicked) < 2s : since (releaseSeen) < 150ms; ++b)
        {
            const auto fed = runBlock();
            if (fed && *fed == 1.0 && pressBlock < 0)
                pressBlock = b;
            else if (fed && *fed == 0.0 && pressBlock >= 0 && releaseBlock < 0)
                releaseBlock = b, releaseSeen = std::chrono::steady_clock::now();
            else
                EXPECT_FALSE (fed) << "block " << b << " fed " << *fed;
        }
        // The press was a block's last value on its own, and stood its hold: the click came
        // before the press and the release before it was seen.
        ASSERT_GE (pressBlock, 0) << "the press never reached the host's blocks";
        ASSERT_GE (releaseBlock, 0) << "no release";
        const double heldMs =
            std::chrono::duration<double, std::milli> (releaseSeen - clicked).count();
        EXPECT_GE (heldMs, c.holdMs) << "the press stood too short";
        EXPECT_LT (heldMs, c.holdMs + 1000.);
        EXPECT_TRUE (lookedPressed) << "the button did not look pressed while held";
        EXPECT_EQ (window->pixels (770, 443, 20, 20), normalLook);
        EXPECT_EQ (skipPattern(), before + 1)
            << "the click acted " << skipPattern() - before << " times";
        session.stop();
    }
}

TEST_F (EditorWindow, ContentScaleSizesTheWindow)
{
    IPlugView* v = plug->controller()->createView ("editor");
    ASSERT_NE (v, nullptr);
    FUnknownPtr<IPlugViewContentScaleSupport> scale (v);
    ASSERT_TRUE (scale);
    EXPECT_EQ (scale->setContentScaleFactor (2.f), kResultTrue);
    EXPECT_NE (scale->setContentScaleFactor (0.f), kResultTrue);
    ViewRect r;
    v->getSize (&r);
    EXPECT_EQ (r.getWidth(), 2 * kWidth);
    EXPECT_EQ (r.getHeight(), 2 * kHeight);
    v->release();

    ASSERT_TRUE (open());
    FUnknownPtr<IPlugViewContentScaleSupport> s (view);
    ASSERT_EQ (s->setContentScaleFactor (2.f), kResultTrue);
    pump (50ms);
    ASSERT_FALSE (frame->resizeRequests().empty());
    EXPECT_EQ (frame->resizeRequests().back().getWidth(), 2 * kWidth);
    const auto kids = window->children();
    ASSERT_EQ (kids.size(), 1u);
    EXPECT_EQ (window->windowSize (kids[0]), std::make_pair (2 * kWidth, 2 * kHeight));
}

TEST_F (EditorWindow, OpensAndClosesAHundredTimes)
{
    for (int i = 0; i < 100; ++i)
    {
        view = plug->controller()->createView ("editor");
        ASSERT_NE (view, nullptr);
        view->setFrame (frame.get());
        ASSERT_EQ (view->attached (reinterpret_cast<void*> (static_cast<uintptr_t> (window->id())),
                                   kPlatformTypeX11EmbedWindowID),
                   kResultOk);
        host.runLoop().pump();
        close();
    }
    EXPECT_EQ (host.runLoop().handlerCount(), 0u);
}

// A double click opens the Range field; the press that gives the window the keyboard is no loss
// of focus, so the field waits for keys, and only Return sends the typed value.
TEST_F (EditorWindow, TypedValueReachesTheParameterOnReturn)
{
    ASSERT_TRUE (open());
    plug->handler().clear();
    ASSERT_TRUE (xdotool (at (kRangeX, kRangeY) + " click --repeat 2 --delay 80 1"));
    pump (150ms);
    EXPECT_EQ (pixel (kRangeX - 25, kRangeY - 4), kOpenField);
    EXPECT_TRUE (edits().empty());
    ASSERT_TRUE (xdotool ("type --delay 30 -- -42"));
    pump (150ms);
    EXPECT_TRUE (edits().empty());
    EXPECT_TRUE (window->screenshot (renderPath ("window_field_typing")));
    ASSERT_TRUE (xdotool ("key Return"));
    pump (150ms);
    expectOneEdit (kRange);
    EXPECT_EQ (text (kRange), "-42.0");
    EXPECT_NE (pixel (kRangeX - 25, kRangeY - 4), kOpenField);
    EXPECT_TRUE (window->screenshot (renderPath ("window_field_typed")));

    // Opened and closed again without a change: nothing for the host.
    plug->handler().clear();
    ASSERT_TRUE (xdotool (at (kRangeX, kRangeY) + " click --repeat 2 --delay 80 1"));
    pump (150ms);
    EXPECT_EQ (pixel (kRangeX - 25, kRangeY - 4), kOpenField);
    ASSERT_TRUE (xdotool ("key Return"));
    pump (150ms);
    EXPECT_TRUE (edits().empty());
    EXPECT_EQ (text (kRange), "-42.0");
}

// A host that passes keys on through the plug-in view reaches the open field; a key that no
// view uses stays the host's.
TEST_F (EditorWindow, KeysPassedOnByTheHostReachTheOpenField)
{
    ASSERT_TRUE (open());
    EXPECT_EQ (view->onKeyDown ('a', 0, 0), kResultFalse);
    EXPECT_EQ (view->onKeyUp ('a', 0, 0), kResultFalse);
    ASSERT_TRUE (xdotool (at (kRangeX, kRangeY) + " click --repeat 2 --delay 80 1"));
    pump (150ms);
    plug->handler().clear();
    for (char16 c : std::u16string (u"-30"))
    {
        EXPECT_EQ (view->onKeyDown (c, 0, 0), kResultTrue);
        EXPECT_EQ (view->onKeyUp (c, 0, 0), kResultTrue);
    }
    EXPECT_EQ (view->onKeyDown (0, kHostReturn, 0), kResultTrue);
    pump (50ms);
    expectOneEdit (kRange);
    EXPECT_EQ (text (kRange), "-30.0");
    EXPECT_EQ (view->onKeyDown ('a', 0, 0), kResultFalse);
}

// The centre of a knob lies under its value field, which leaves the press to the knob: a drag
// of 30 pixels up turns it by 30/200 in linear mode, and the field stays closed.
TEST_F (EditorWindow, DragOnAKnobsCentreTurnsTheKnob)
{
    FUnknownPtr<Vst::IEditController2> controller2 (plug->controller());
    ASSERT_TRUE (controller2);
    controller2->setKnobMode (Vst::kLinearMode);
    ASSERT_TRUE (open());
    plug->controller()->setParamNormalized (kAttackTime, 0.5);
    pump (50ms);
    plug->handler().clear();
    ASSERT_TRUE (xdotool (at (kKnobX, kKnobY) + " mousedown 1 " + at (kKnobX, kKnobY - 15) + " " +
                          at (kKnobX, kKnobY - 30) + " mouseup 1"));
    pump (150ms);
    EXPECT_NEAR (plug->controller()->getParamNormalized (kAttackTime), 0.65, 1e-4);
    const auto e = edits();
    ASSERT_GE (e.size(), 3u);
    EXPECT_EQ (e.front().kind, EditRecord::kBegin);
    EXPECT_EQ (e.back().kind, EditRecord::kEnd);
    for (const auto& r : e)
        EXPECT_EQ (r.id, kAttackTime);
    EXPECT_NE (pixel (kKnobX - 15, kKnobY - 4), kOpenField);
    controller2->setKnobMode (Vst::kCircularMode);
}

// Shift-Tab from nothing reaches the last view that takes focus, the Skip Pattern field, which
// opens for typing; Shift-Tab again moves on and closes it without an edit.
TEST_F (EditorWindow, TabMovesTheFocus)
{
    ASSERT_TRUE (open());
    plug->handler().clear();
    // With nothing focused the editor takes no keys from the server: the host passes this one.
    ASSERT_TRUE (xdotool (at (400, 470)));
    EXPECT_EQ (view->onKeyDown (0, kHostTab, kHostShift), kResultTrue);
    pump (150ms);
    EXPECT_EQ (pixel (kSkipX, kSkipY), kOpenField);
    ASSERT_TRUE (xdotool ("type 7"));
    ASSERT_TRUE (xdotool ("key Return"));
    pump (150ms);
    expectOneEdit (kSkipPattern);
    EXPECT_EQ (text (kSkipPattern), "7");

    plug->handler().clear();
    EXPECT_EQ (view->onKeyDown (0, kHostTab, kHostShift), kResultTrue);
    pump (150ms);
    EXPECT_EQ (pixel (kSkipX, kSkipY), kOpenField);
    ASSERT_TRUE (xdotool ("key shift+Tab"));
    pump (150ms);
    EXPECT_NE (pixel (kSkipX, kSkipY), kOpenField);
    EXPECT_TRUE (edits().empty());
}

// With the attack shape list open, the row under the pointer is lit and follows it.
TEST_F (EditorWindow, TheRowUnderThePointerLightsInAnOpenMenu)
{
    ASSERT_TRUE (open());
    plug->handler().clear();
    ASSERT_TRUE (xdotool (at (kMenuX, kMenuY) + " click 1"));
    pump (100ms);
    const auto rowY = [] (int row) { return kMenuY + 10 + 18 * row + 9; };
    ASSERT_TRUE (xdotool (at (kMenuX + 15, rowY (2))));
    pump (100ms);
    EXPECT_EQ (pixel (498, rowY (2)), kLitRow);
    EXPECT_NE (pixel (498, rowY (1)), kLitRow);
    EXPECT_TRUE (window->screenshot (renderPath ("window_menu_hover")));
    ASSERT_TRUE (xdotool (at (kMenuX + 15, rowY (0))));
    pump (100ms);
    EXPECT_EQ (pixel (498, rowY (0)), kLitRow);
    EXPECT_NE (pixel (498, rowY (2)), kLitRow);
    ASSERT_TRUE (xdotool ("key Escape"));
    pump (100ms);
    EXPECT_NE (pixel (498, rowY (0)), kLitRow);
    EXPECT_TRUE (edits().empty());
}

namespace
{

// The keys a host's window gets: a second client that selects them on the host's window, as
// the host itself does. It counts the presses, real ones passed on by the server and the ones
// the editor hands over.
class HostKeys
{
public:
    explicit HostKeys (uint32_t window) : conn (xcb_connect (nullptr, nullptr))
    {
        const uint32_t mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
        xcb_change_window_attributes (conn, window, XCB_CW_EVENT_MASK, &mask);
        free (xcb_get_input_focus_reply (conn, xcb_get_input_focus (conn), nullptr));
    }
    ~HostKeys() { xcb_disconnect (conn); }
    int presses()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event (conn))
        {
            presses_ += (e->response_type & 0x7F) == XCB_KEY_PRESS;
            free (e);
        }
        return presses_;
    }
    // The window that has the keyboard now.
    uint32_t focus()
    {
        auto* r = xcb_get_input_focus_reply (conn, xcb_get_input_focus (conn), nullptr);
        const uint32_t f = r ? r->focus : 0;
        free (r);
        return f;
    }

private:
    xcb_connection_t* conn;
    int presses_{0};
};

} // namespace

// A double click on a knob's value field opens it with the value as it was, in every knob mode
// a host may choose, and Escape closes it with no edit at all; a drag from the field still turns
// the knob in the host's mode (circular mode turns by the angle swept, as from nowhere else on
// the knob could it know where the user wants it).
TEST_F (EditorWindow, AKnobsFieldNeverSetsTheKnobFromThePress)
{
    FUnknownPtr<Vst::IEditController2> controller2 (plug->controller());
    ASSERT_TRUE (controller2);
    // Inside the Attack Time field (40 by 16 at 505, 77), right of the knob's centre (525, 90).
    constexpr int kFieldX = 540, kFieldY = 85;
    const struct
    {
        Vst::KnobMode mode;
        const char* name;
        double turn; // of the drag from the field 15 pixels down
    } modes[] = {
        // From 18.4 degrees above the centre's right to 33.7 below: 52.1 of the 300 degrees.
        {Vst::kCircularMode, "circular", 52.1 / 300.},
        {Vst::kRelativCircularMode, "relative circular", 52.1 / 300.},
        {Vst::kLinearMode, "linear", -15. / 200.},
    };
    for (const auto& m : modes)
    {
        SCOPED_TRACE (m.name);
        controller2->setKnobMode (m.mode);
        ASSERT_TRUE (open());
        plug->controller()->setParamNormalized (kAttackTime, 0.2);
        pump (50ms);
        plug->handler().clear();
        ASSERT_TRUE (xdotool (at (kFieldX, kFieldY) + " click --repeat 2 --delay 80 1"));
        pump (150ms);
        EXPECT_EQ (pixel (kFieldX - 30, kFieldY - 4), kOpenField) << "the field did not open";
        EXPECT_EQ (plug->controller()->getParamNormalized (kAttackTime), 0.2);
        EXPECT_TRUE (edits().empty());
        ASSERT_TRUE (xdotool ("key Escape"));
        pump (150ms);
        EXPECT_NE (pixel (kFieldX - 30, kFieldY - 4), kOpenField);
        EXPECT_EQ (plug->controller()->getParamNormalized (kAttackTime), 0.2);
        EXPECT_TRUE (edits().empty()) << edits().size() << " edit calls";

        // From elsewhere first, so that the press is no double click.
        pump (500ms);
        ASSERT_TRUE (xdotool (at (kFieldX, kFieldY) + " mousedown 1 " + at (kFieldX, kFieldY + 5) +
                              " " + at (kFieldX, kFieldY + 10) + " " + at (kFieldX, kFieldY + 15) +
                              " mouseup 1"));
        pump (150ms);
        EXPECT_NEAR (plug->controller()->getParamNormalized (kAttackTime), 0.2 + m.turn, 0.01);
        const auto e = edits();
        ASSERT_GE (e.size(), 3u);
        EXPECT_EQ (e.front().kind, EditRecord::kBegin);
        EXPECT_EQ (e.back().kind, EditRecord::kEnd);
        EXPECT_NE (pixel (kFieldX - 30, kFieldY - 4), kOpenField);
        close();
    }
    controller2->setKnobMode (Vst::kCircularMode);
}

// Keys the editor does not use are the host's: Space reaches the host's window before a value
// is typed, and after it (Return), after a click on an empty part of the editor, after a click
// on a knob and while a button has the focus; once typing ends the keyboard is back where it was.
TEST_F (EditorWindow, KeysTheEditorDoesNotUseReachTheHost)
{
    ASSERT_TRUE (open());
    HostKeys hostKeys (window->id());
    const uint32_t focusBefore = hostKeys.focus();
    const uint32_t editorWindow = window->children().at (0);
    auto spaceReachesTheHost = [&] (const char* when)
    {
        SCOPED_TRACE (when);
        const int before = hostKeys.presses();
        ASSERT_TRUE (xdotool ("key space"));
        pump (100ms);
        EXPECT_EQ (hostKeys.presses(), before + 1);
        EXPECT_NE (hostKeys.focus(), editorWindow);
    };
    ASSERT_TRUE (xdotool (at (400, 470)));
    pump (50ms);
    spaceReachesTheHost ("before typing");

    ASSERT_TRUE (xdotool (at (kRangeX, kRangeY) + " click --repeat 2 --delay 80 1"));
    pump (150ms);
    EXPECT_EQ (hostKeys.focus(), editorWindow) << "typing needs the keyboard";
    const int beforeTyping = hostKeys.presses();
    ASSERT_TRUE (xdotool ("type --delay 30 -- -30"));
    ASSERT_TRUE (xdotool ("key Return"));
    pump (150ms);
    EXPECT_EQ (text (kRange), "-30.0");
    EXPECT_EQ (hostKeys.presses(), beforeTyping) << "the typed keys were the field's";
    EXPECT_EQ (hostKeys.focus(), focusBefore);
    spaceReachesTheHost ("after Return");

    // Escape and a click outside end typing too, and give the keyboard back the same way.
    ASSERT_TRUE (xdotool (at (kRangeX, kRangeY) + " click --repeat 2 --delay 80 1"));
    pump (150ms);
    ASSERT_TRUE (xdotool ("key Escape"));
    pump (100ms);
    EXPECT_EQ (hostKeys.focus(), focusBefore);
    ASSERT_TRUE (xdotool (at (kRangeX, kRangeY) + " click --repeat 2 --delay 80 1"));
    pump (150ms);
    ASSERT_TRUE (xdotool (at (400, 470) + " click 1"));
    pump (100ms);
    EXPECT_EQ (hostKeys.focus(), focusBefore);
    spaceReachesTheHost ("after a click on an empty part");

    ASSERT_TRUE (xdotool (at (kKnobX - 20, kKnobY + 20) + " click 1"));
    pump (100ms);
    spaceReachesTheHost ("after a click on a knob");

    ASSERT_TRUE (xdotool (at (kDuckX, kDuckY) + " click 1"));
    pump (100ms);
    spaceReachesTheHost ("while the Duck button has the focus");
}

// The focused view shows a mark round it, at 1x and 2x; a focused button acts on Return, a
// focused option menu opens on Return and steps with Up and Down: all with real key events.
// (The editor's kick buttons take no focus; the vstgui tests give one the keys.)
TEST_F (EditorWindow, FocusedViewsShowItAndTakeTheirKeys)
{
    constexpr Vst::ParamID kDuck = 6, kAttackShape = 8;
    auto bluish = [] (uint32_t p)
    {
        const int r = (p >> 16) & 0xff, b = p & 0xff;
        return b > r + 60;
    };
    for (int scale : {1, 2})
    {
        SCOPED_TRACE (scale);
        if (scale == 2)
        {
            // Room for the doubled editor up to the screen's width.
            window = std::make_unique<TestHost::TopLevelWindow> (1280, 2 * kHeight);
            ASSERT_TRUE (window->ok());
        }
        ASSERT_TRUE (open());
        if (scale == 2)
        {
            FUnknownPtr<IPlugViewContentScaleSupport> s (view);
            ASSERT_EQ (s->setContentScaleFactor (2.f), kResultTrue);
            pump (100ms);
        }
        // Just left of the Duck button (50 by 40 at 500, 275), where the mark goes.
        const int markX = scale * 500 - 1, markY = scale * kDuckY;
        EXPECT_FALSE (bluish (pixel (markX, markY)));
        plug->handler().clear();
        ASSERT_TRUE (xdotool (at (scale * kDuckX, scale * kDuckY) + " click 1"));
        pump (100ms);
        EXPECT_TRUE (bluish (pixel (markX, markY))) << std::hex << pixel (markX, markY);
        EXPECT_TRUE (
            window->screenshot (renderPath ("window_focus_mark_" + std::to_string (scale) + "x")));
        ASSERT_TRUE (xdotool ("key Return"));
        pump (100ms);
        auto e = edits();
        ASSERT_EQ (e.size(), 6u);
        EXPECT_EQ (e[1].id, kDuck);
        EXPECT_EQ (e[1].value, 1.);
        EXPECT_EQ (e[4].id, kDuck);
        EXPECT_EQ (e[4].value, 0.) << "Return toggled it back";
        // A click elsewhere takes the focus and the mark away.
        ASSERT_TRUE (xdotool (at (scale * 400, scale * 470) + " click 1"));
        pump (100ms);
        EXPECT_FALSE (bluish (pixel (markX, markY)));
        close();
    }

    ASSERT_TRUE (open());
    // The Attack Shape menu: a click opens it, Escape closes it and leaves it focused; Return
    // opens it again, Escape again, then Down and Up step through the entries.
    const double shape = plug->controller()->getParamNormalized (kAttackShape);
    const auto rowY = [] (int row) { return kMenuY + 10 + 18 * row + 9; };
    ASSERT_TRUE (xdotool (at (kMenuX, kMenuY) + " click 1"));
    pump (100ms);
    ASSERT_TRUE (xdotool ("key Escape"));
    pump (100ms);
    const uint32_t closed = pixel (498, rowY (2));
    ASSERT_TRUE (xdotool ("key Return"));
    pump (100ms);
    EXPECT_NE (pixel (498, rowY (2)), closed) << "Return did not open the list";
    ASSERT_TRUE (xdotool ("key Down key Return"));
    pump (100ms);
    EXPECT_EQ (pixel (498, rowY (2)), closed);
    const double picked = plug->controller()->getParamNormalized (kAttackShape);
    EXPECT_NE (picked, shape) << "Down and Return in the list picked the next entry";
    plug->handler().clear();
    ASSERT_TRUE (xdotool ("key Up"));
    pump (100ms);
    EXPECT_NEAR (plug->controller()->getParamNormalized (kAttackShape), shape, 1e-6);
    expectOneEdit (kAttackShape);
    ASSERT_TRUE (xdotool ("key Down"));
    pump (100ms);
    EXPECT_NEAR (plug->controller()->getParamNormalized (kAttackShape), picked, 1e-6);
}

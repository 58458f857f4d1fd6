// Renders whose settings are value texts of every kind, read by the controller's own text
// conversion: numbers in the parameters' units, a decimal comma, a percent, list entries; and
// the parameters as the render command reads them, against what the controller takes.
#include "Render.h"
#include "RenderParams.h"
#include "TestHost.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Settings = std::vector<std::pair<std::string, std::string>>;

constexpr int kRate = 48000;

// Quarter seconds of a tone, then of hiss, twice; stereo.
std::vector<float> bursts()
{
    std::vector<float> samples;
    uint32_t noise = 5u;
    for (int n = 0; n < kRate; ++n)
    {
        bool loud = (n / (kRate / 4)) % 2 == 0;
        for (int c = 0; c < 2; ++c)
        {
            noise = noise * 1664525u + 1013904223u;
            float hiss = 0.002f * (static_cast<float> (noise >> 8) / 8388608.f - 1.f);
            samples.push_back ((loud ? 0.4f * static_cast<float> (std::sin (0.07 * n)) : 0.f) +
                               hiss);
        }
    }
    return samples;
}

// Level in dB of the first channel between two times.
double level (const std::vector<float>& samples, double from, double to)
{
    double sum = 0.0;
    auto a = static_cast<size_t> (from * kRate), b = static_cast<size_t> (to * kRate);
    for (size_t n = a; n < b; ++n)
        sum += double (samples[2 * n]) * samples[2 * n];
    return 10.0 * std::log10 (sum / double (b - a) + 1e-30);
}

class RenderTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("klarvine-texts-" + std::to_string (::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories (dir);
        std::string error;
        ASSERT_TRUE (TestHost::writeWav ((dir / "in.wav").string(), bursts(), 2, kRate, error))
            << error;
    }
    void TearDown() override { fs::remove_all (dir); }

    bool render (const Settings& settings, std::vector<float>& out, std::string& error)
    {
        TestHost::RenderOptions options;
        options.bundle = KLARVINE_BUNDLE;
        options.input = (dir / "in.wav").string();
        options.output = (dir / "out.wav").string();
        options.settings = settings;
        TestHost::RenderResult result;
        if (!TestHost::render (options, result, error))
            return false;
        SF_INFO info{};
        SNDFILE* file = sf_open (options.output.c_str(), SFM_READ, &info);
        EXPECT_TRUE (file);
        if (!file)
            return false;
        out.resize (static_cast<size_t> (info.frames * info.channels));
        sf_readf_float (file, out.data(), info.frames);
        sf_close (file);
        return true;
    }

    std::vector<float> render (const Settings& settings)
    {
        std::vector<float> out;
        std::string error;
        EXPECT_TRUE (render (settings, out, error)) << error;
        return out;
    }

    fs::path dir;
};

} // namespace

TEST_F (RenderTexts, textsOfEveryKindTakeEffect)
{
    const auto plain = render ({});
    ASSERT_FALSE (plain.empty());

    // A gain in dB with a decimal comma: the open tone is 6 dB down.
    const auto quieter = render ({{"Output Gain", "-6,0 dB"}});
    EXPECT_NEAR (level (quieter, 0.05, 0.2), level (plain, 0.05, 0.2) - 6.0, 0.05);

    // A list entry: ducking lets the hiss through and holds the tone down.
    const auto ducked = render ({{"Duck", "Yes"}});
    EXPECT_GT (level (ducked, 0.35, 0.45), level (plain, 0.35, 0.45) + 20.0);
    EXPECT_LT (level (ducked, 0.05, 0.2), level (plain, 0.05, 0.2) - 20.0);

    // A threshold above the tone keeps the gate shut: nothing but the range gets through.
    const auto shut = render ({{"Attack Thresh", "-1"}, {"Release Thresh", "-1"}});
    EXPECT_LT (level (shut, 0.05, 0.2), level (plain, 0.05, 0.2) - 40.0);

    // Texts that must change what runs, read through their own kinds.
    const Settings differing[] = {
        {{"Attack Time", "attack of 200 ms"}},
        {{"Attack Shape", "Arched"}, {"Attack Time", "200"}},
        {{"Sync Attack", "Yes"}, {"Attack Notes Menu", "1/4"}},
        {{"Beat Skip", "100 %"}},
        {{"Lo-Cut Freq", "5000"}},
        {{"Lo-Cut Freq", "5 kHz"}},
        {{"Sync Attack", "Yes"}, {"Attack Notes", "1/4"}},
    };
    for (const auto& settings : differing)
        EXPECT_NE (render (settings), plain) << settings[0].first << " = " << settings[0].second;
}

TEST_F (RenderTexts, textsThatAreNoValueAreRefused)
{
    struct Case
    {
        Settings settings;
        const char* says;
    };
    const Case refused[] = {
        {{{"Duck", "yes"}}, "cannot read"}, // list entries compare whole and exactly
        {{{"Attack Notes", "1/5"}}, "is not a note value"}, // no such note value
        {{{"Attack Thresh", "nan"}}, "cannot read"},
        {{{"Attack Thresh", "-inf"}}, "cannot read"},
        {{{"Attack Thresh", "0x10"}}, "cannot read"},
        {{{"Attack Thresh", "quiet"}}, "cannot read"},
    };
    for (const auto& c : refused)
    {
        std::vector<float> out;
        std::string error;
        EXPECT_FALSE (render (c.settings, out, error)) << c.settings[0].second;
        EXPECT_NE (error.find (c.says), std::string::npos) << error;
        EXPECT_FALSE (fs::exists (dir / "out.wav"));
    }
}

// Every parameter's values as the params command reads them from the controller: what it lists
// is what a setting takes, and a little beyond each end of a range is refused.
TEST (RenderParams, whatIsListedIsWhatIsTaken)
{
    std::string error;
    auto module = TestHost::Module::load (KLARVINE_BUNDLE, error);
    ASSERT_TRUE (module) << error;
    TestHost::HostContext host;
    TestHost::PlugProvider plug (*module, host);
    ASSERT_TRUE (plug.controller());
    Steinberg::Vst::IEditController& controller = *plug.controller();
    const auto params = TestHost::readRenderParams (controller);
    ASSERT_EQ (static_cast<Steinberg::int32> (params.size()), controller.getParameterCount());

    auto shows = [&] (const TestHost::RenderParam& param, double normalized)
    {
        Steinberg::Vst::String128 text{};
        controller.getParamStringByValue (param.id, normalized, text);
        std::string s;
        for (const auto* t = text; *t; ++t)
            s += static_cast<char> (*t);
        return s;
    };
    auto takes = [&] (const TestHost::RenderParam& param, const std::string& text, double& value)
    {
        std::string why;
        bool taken = TestHost::readRenderSetting (controller, param, text, value, why);
        EXPECT_EQ (why.empty(), taken) << why;
        return taken;
    };
    size_t settable = 0;
    for (size_t i = 0; i < params.size(); ++i)
    {
        const auto& param = params[i];
        Steinberg::Vst::ParameterInfo info{};
        ASSERT_EQ (controller.getParameterInfo (static_cast<Steinberg::int32> (i), info),
                   Steinberg::kResultOk);
        ASSERT_EQ (info.id, param.id);
        if (param.readOnly)
            continue;
        ++settable;
        SCOPED_TRACE (param.title);
        double value = -1.0;
        // The default as listed, its unit with it, reads back as the default.
        ASSERT_TRUE (takes (param, param.defaultText, value));
        EXPECT_EQ (shows (param, value), shows (param, info.defaultNormalizedValue));
        switch (param.kind)
        {
        case TestHost::RenderParam::Kind::kNumber:
        {
            const std::string unit = param.unit.empty() ? "" : " " + param.unit;
            EXPECT_TRUE (takes (param, param.low + unit, value));
            EXPECT_TRUE (takes (param, param.high + unit, value));
            char beyond[64];
            std::snprintf (beyond, sizeof beyond, "%.6f", param.lowValue - 4 * param.lowSlack);
            EXPECT_FALSE (takes (param, beyond, value)) << beyond;
            std::snprintf (beyond, sizeof beyond, "%.6f", param.highValue + 4 * param.highSlack);
            EXPECT_FALSE (takes (param, beyond, value)) << beyond;
            EXPECT_LT (param.lowValue, param.highValue);
            break;
        }
        case TestHost::RenderParam::Kind::kNoteValue:
        case TestHost::RenderParam::Kind::kChoice:
            ASSERT_GE (param.entries.size(), 2u);
            for (const auto& entry : param.entries)
            {
                ASSERT_TRUE (takes (param, entry, value)) << entry;
                EXPECT_EQ (shows (param, value), entry);
            }
            break;
        }
        for (const std::string* word : {&param.lowWord, &param.highWord})
            if (!word->empty())
            {
                ASSERT_TRUE (takes (param, *word, value)) << *word;
                EXPECT_EQ (shows (param, value), *word);
            }
    }
    EXPECT_GT (settable, 40u);

    // Each unit named for a title is that of a parameter whose texts are numbers.
    for (const auto& unit : TestHost::renderUnits())
    {
        auto found = std::find_if (params.begin(), params.end(),
                                   [&] (const auto& p) { return p.title == unit.title; });
        ASSERT_NE (found, params.end()) << unit.title;
        EXPECT_EQ (found->kind, TestHost::RenderParam::Kind::kNumber) << unit.title;
    }
}

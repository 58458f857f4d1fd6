// Renders whose settings are value texts of every kind, read by the controller's own text
// conversion: numbers in the parameters' units, a decimal comma, a percent, list entries.
#include "Render.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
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
    const Settings refused[] = {
        {{"Duck", "yes"}},         // list entries compare whole and exactly
        {{"Attack Notes", "1/5"}}, // no such note value
        {{"Attack Thresh", "nan"}},  {{"Attack Thresh", "-inf"}},
        {{"Attack Thresh", "0x10"}}, {{"Attack Thresh", "quiet"}},
    };
    for (const auto& settings : refused)
    {
        std::vector<float> out;
        std::string error;
        EXPECT_FALSE (render (settings, out, error)) << settings[0].second;
        EXPECT_NE (error.find ("cannot read"), std::string::npos) << error;
        EXPECT_FALSE (fs::exists (dir / "out.wav"));
    }
}

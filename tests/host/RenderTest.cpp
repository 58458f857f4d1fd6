// The render command: the demo, a file rendered by the command against the same file driven
// through the host library here, files whose headers lie, short and corrupt files, every kind
// of bad input and setting with what the refusal names, the params command, signals mid-render
// and the progress bar on terminals of any width and on none.
#include "Render.h"
#include "TestHost.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using namespace Steinberg;
using namespace Steinberg::Vst;

// A decoded or generated sound: samples interleaved frame by frame, with the channel count, the
// rate and the libsndfile format code. The format code lets writeAudio recreate a file in the same
// container and sample encoding.
struct Audio
{
    std::vector<float> samples; // interleaved
    int32_t channels{0};
    int rate{0};
    int format{0};
    int64_t frames() const { return static_cast<int64_t> (samples.size()) / channels; }
};

// Reads a whole file as floats through libsndfile. The buffer is sized from the header's frame
// count, so frames() reports what the header gives and not how much could be decoded;
// readableFrames counts the decodable frames instead. If the open fails, it records a test failure
// and returns an empty Audio with zero channels.
Audio readAudio (const std::string& path)
{
    Audio audio;
    SF_INFO info{};
    SNDFILE* file = sf_open (path.c_str(), SFM_READ, &info);
    EXPECT_TRUE (file) << path << ": " << sf_strerror (nullptr);
    if (!file)
        return audio;
    audio.channels = info.channels;
    audio.rate = info.samplerate;
    audio.format = info.format;
    audio.samples.resize (static_cast<size_t> (info.frames) * info.channels);
    sf_readf_float (file, audio.samples.data(), info.frames);
    sf_close (file);
    return audio;
}

void writeAudio (const std::string& path, const Audio& audio)
{
    SF_INFO info{};
    info.channels = audio.channels;
    info.samplerate = audio.rate;
    info.format = audio.format;
    // The format is taken as given, so a container and encoding pair that libsndfile cannot write
    // fails here. The assertion then returns from this function before anything is written.
    SNDFILE* file = sf_open (path.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE (file) << path << ": " << sf_strerror (nullptr);
    sf_writef_float (file, audio.samples.data(), audio.frames());
    sf_close (file);
}

// Bursts over quiet hiss, so the gate opens and closes.
Audio bursts (int32_t channels, int rate, int format, double seconds, uint32_t seed)
{
    // Loudness alternates every quarter second: at 48000 Hz, frames 0 to 11999 carry the tone,
    // 12000 to 23999 only hiss, and so on. So 0.25 to 0.5 s is always a quiet stretch.
    Audio audio{{}, channels, rate, format};
    auto frames = static_cast<int64_t> (seconds * rate);
    uint32_t noise = seed;
    for (int64_t n = 0; n < frames; ++n)
    {
        bool loud = (n / (rate / 4)) % 2 == 0;
        for (int32_t c = 0; c < channels; ++c)
        {
            // The generator advances once per sample per channel. The same seed and shape
            // therefore always give the same file, which lets the render and driveDirectly be fed
            // identical input.
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits, 0 to 16777215, are divided by 8388608 to give 0 to 2, then shifted
            // to -1 to 1. The hiss is therefore at most 0.002 in size.
            float hiss = 0.002f * (static_cast<float> (noise >> 8) / 8388608.f - 1.f);
            // The phase is offset by the channel index, so the channels of a stereo burst are not
            // identical.
            float tone = loud ? 0.4f * static_cast<float> (std::sin (0.07 * n + c)) : 0.f;
            audio.samples.push_back (tone + hiss);
        }
    }
    return audio;
}

// RMS level in dB of channel 0 only, between two times in seconds. The index n * channels picks
// the first sample of each interleaved frame. The 1e-30 keeps the logarithm finite for pure
// silence, which then reads about -300 dB rather than minus infinity.
double rms (const Audio& audio, double from, double to)
{
    auto a = static_cast<int64_t> (from * audio.rate), b = static_cast<int64_t> (to * audio.rate);
    double sum = 0.0;
    for (int64_t n = a; n < b; ++n)
        sum += double (audio.samples[static_cast<size_t> (n * audio.channels)]) *
               audio.samples[static_cast<size_t> (n * audio.channels)];
    return 10.0 * std::log10 (sum / double (b - a) + 1e-30);
}

class Render : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder name joins the process id and the test name, so concurrent test processes and
        // the tests of one run never share files. Removing it first clears anything an earlier run
        // of the same name left there.
        dir = fs::temp_directory_path() /
              ("klarvine-render-" + std::to_string (::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all (dir);
        fs::create_directories (dir);
    }
    void TearDown() override { fs::remove_all (dir); }

    std::string file (const std::string& name) const { return (dir / name).string(); }

    // The command line; its exit status and everything it printed. A render that does not end
    // within a minute is stopped.
    int command (const std::string& arguments, std::string& printed) const
    {
        // Every run goes through timeout, so a render that hangs ends with timeout's status 124
        // instead of stalling the suite. Stderr is merged into the pipe, so printed holds both
        // streams in the order they arrived.
        std::string line = std::string ("timeout 60 '") + KLARVINE_HOST + "' render --bundle '" +
                           KLARVINE_BUNDLE + "' " + arguments + " 2>&1";
        FILE* pipe = ::popen (line.c_str(), "r");
        printed.clear();
        char buffer[512];
        while (pipe && std::fgets (buffer, sizeof buffer, pipe))
            printed += buffer;
        int status = pipe ? ::pclose (pipe) : -1;
        // Decodes the wait status: the exit code for a normal exit, otherwise 128 plus the signal
        // number, as a shell reports it.
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

    // The names are sorted so that comparisons with an expected list do not depend on the order of
    // directory iteration.
    std::vector<std::string> filesLeft() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator (dir))
            names.push_back (entry.path().filename().string());
        std::sort (names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

TEST_F (Render, TheDemoIsGatedWithTheDefaults)
{
    // Options with no input file: the render processes the demo loop. The test compares the result
    // with TestHost::demoLoop rendered dry.
    TestHost::RenderOptions options;
    options.bundle = KLARVINE_BUNDLE;
    options.output = file ("demo.wav");
    TestHost::RenderResult result;
    std::string error;
    ASSERT_TRUE (TestHost::render (options, result, error)) << error;
    Audio gated = readAudio (options.output);
    Audio dry;
    double rate = 0.0;
    dry.samples = TestHost::demoLoop (dry.channels, rate);
    dry.rate = static_cast<int> (rate);
    ASSERT_EQ (gated.frames(), dry.frames());
    ASSERT_EQ (gated.channels, 2);
    // There are 16 beats half a second apart, covering 8 s. In each beat, 0.42 to 0.49 s after the
    // hit must be at least 40 dB below the dry signal. The first 50 ms of the hit must stay within
    // 6 dB of it.
    for (int beat = 0; beat < 16; ++beat)
    {
        double at = beat * 0.5;
        // The hiss between the hits goes by the range; the hits come through.
        EXPECT_LT (rms (gated, at + 0.42, at + 0.49), rms (dry, at + 0.42, at + 0.49) - 40.0)
            << "beat " << beat;
        EXPECT_NEAR (rms (gated, at, at + 0.05), rms (dry, at, at + 0.05), 6.0) << "beat " << beat;
    }
}

// Drives the plug-in through the host library the way Render.h describes the command does.
Audio driveDirectly (const Audio& input, const Audio* side,
                     const std::vector<std::pair<std::string, std::string>>& settings, double tempo,
                     int32_t block)
{
    std::string error;
    auto module = TestHost::Module::load (KLARVINE_BUNDLE, error);
    EXPECT_TRUE (module) << error;
    TestHost::HostContext host;
    TestHost::PlugProvider plug (*module, host);
    // The output bus has as many channels as the input. The side-chain bus is present only when a
    // side file is given.
    TestHost::ProcessSession session (plug, input.rate, block,
                                      {input.channels, side ? side->channels : 0, input.channels});
    EXPECT_EQ (session.start(), kResultOk);
    // Silence is processed for the preroll before the input starts. Project time begins negative,
    // so the first input sample falls exactly at time zero. The musical position follows from
    // seconds times tempo over 60, in quarter notes.
    auto preroll = static_cast<int64_t> (std::ceil (TestHost::kPrerollSeconds * input.rate));
    session.context().tempo = tempo;
    session.context().projectTimeSamples = -preroll;
    session.context().projectTimeMusic = -preroll / double (input.rate) * tempo / 60.0;
    IEditController* controller = plug.controller();
    // Each setting is matched to a parameter by its title. The UTF-16 title is narrowed character
    // by character, which assumes plain ASCII. The text is converted with the controller's own
    // string parsing, the same path the command's --set goes through.
    for (const auto& [title, text] : settings)
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            controller->getParameterInfo (i, info);
            std::string name;
            for (const TChar* t = info.title; *t; ++t)
                name += static_cast<char> (*t);
            if (name != title)
                continue;
            String128 wide{};
            for (size_t k = 0; k < text.size(); ++k)
                wide[k] = static_cast<TChar> (text[k]);
            ParamValue value = 0.0;
            EXPECT_EQ (controller->getParamValueByString (info.id, wide, value), kResultOk);
            // Changes are queued at offset 0 before the preroll runs, so they are in force from
            // the first preroll block.
            session.inputChanges().add (info.id, 0, value);
        }
    for (int64_t done = 0; done < preroll; done += block)
        session.run (static_cast<int32> (std::min<int64_t> (block, preroll - done)));
    // Latency is read only after the settings have been processed, because Lookahead Time changes
    // it.
    uint32 latency = plug.processor()->getLatencySamples();

    Audio out{{}, input.channels, input.rate, input.format};
    // The run is extended by the latency, with zeros fed after the input ends. The first latency
    // output frames are then dropped. With a latency of 240 and 72000 input frames, for example,
    // 72240 frames run and output from frame 240 on is kept, so the result has exactly the input's
    // length.
    int64_t total = input.frames() + latency;
    for (int64_t at = 0; at < total; at += block)
    {
        auto n = static_cast<int32> (std::min<int64_t> (block, total - at));
        for (int32 s = 0; s < n; ++s)
        {
            int64_t k = at + s;
            for (int32 c = 0; c < input.channels; ++c)
                session.in (c)[s] =
                    k < input.frames() ? input.samples[static_cast<size_t> (k * input.channels + c)]
                                       : 0.f;
            // A side chain shorter than the input is filled with zeros past its end. That is the
            // silence the command's warning describes.
            for (int32 c = 0; side && c < side->channels; ++c)
                session.side (c)[s] =
                    k < side->frames() ? side->samples[static_cast<size_t> (k * side->channels + c)]
                                       : 0.f;
        }
        session.run (n);
        for (int32 s = 0; s < n; ++s)
            if (at + s >= latency)
                for (int32 c = 0; c < input.channels; ++c)
                    out.samples.push_back (session.out (c)[s]);
    }
    return out;
}

TEST_F (Render, AFileComesOutAsTheHostLibraryDrivesIt)
{
    struct Case
    {
        const char* name;
        int32_t channels;
        int rate;
        int format;
        bool sideChain;
        std::vector<std::pair<std::string, std::string>> settings;
        std::string extra;
    };
    // The first case relies on the command's defaults of 120 bpm and 512-frame blocks. The second
    // passes --tempo 90 --block 300, which the loop mirrors when it calls driveDirectly.
    const Case cases[] = {
        {"stereo float WAV",
         2,
         48000,
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         false,
         {{"Attack Thresh", "-30"}, {"Lookahead Time", "5"}},
         "--set 'Attack Thresh=-30' --set 'Lookahead Time=5'"},
        {"mono float WAV with a side chain",
         1,
         44100,
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         true,
         {{"Range", "-30"}},
         "--set 'Range=-30' --tempo 90 --block 300"},
    };
    for (const Case& c : cases)
    {
        Audio input = bursts (c.channels, c.rate, c.format, 1.5, 7u);
        Audio side = bursts (1, c.rate, c.format, 0.9, 11u);
        writeAudio (file ("in.wav"), input);
        writeAudio (file ("side.wav"), side);
        std::string arguments = c.extra +
                                (c.sideChain ? " --sidechain '" + file ("side.wav") + "'" : "") +
                                " '" + file ("in.wav") + "' '" + file ("out.wav") + "'";
        std::string printed;
        ASSERT_EQ (command (arguments, printed), 0) << c.name << ": " << printed;
        Audio rendered = readAudio (file ("out.wav"));
        double tempo = c.sideChain ? 90.0 : 120.0;
        int32_t block = c.sideChain ? 300 : 512;
        Audio direct =
            driveDirectly (input, c.sideChain ? &side : nullptr, c.settings, tempo, block);
        ASSERT_EQ (rendered.channels, c.channels) << c.name;
        ASSERT_EQ (rendered.rate, c.rate) << c.name;
        ASSERT_EQ (rendered.samples.size(), input.samples.size()) << c.name;
        ASSERT_EQ (direct.samples.size(), input.samples.size()) << c.name;
        // Equality is exact, sample for sample. Any difference in block splitting, preroll or
        // latency handling between the command and driveDirectly shows up here.
        size_t differing = 0;
        for (size_t k = 0; k < rendered.samples.size(); ++k)
            differing += rendered.samples[k] != direct.samples[k] ? 1 : 0;
        EXPECT_EQ (differing, 0u) << c.name;
        // The hiss after a burst, once hold and release are over, goes by the range.
        EXPECT_LT (rms (rendered, 0.35, 0.5), rms (input, 0.35, 0.5) - 20.0) << c.name << ": gated";
    }
}

TEST_F (Render, IntegerFilesKeepTheirFormat)
{
    // A 16-bit FLAC with no output name given. The command must derive in-gated.flac next to the
    // input, keep FLAC at 16 bits and name the file it wrote.
    Audio input = bursts (2, 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.5, 3u);
    writeAudio (file ("in.flac"), input);
    std::string printed;
    ASSERT_EQ (command ("'" + file ("in.flac") + "'", printed), 0) << printed;
    Audio rendered = readAudio (file ("in-gated.flac"));
    EXPECT_EQ (rendered.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ (rendered.frames(), input.frames());
    EXPECT_NE (printed.find ("in-gated.flac"), std::string::npos) << printed;
}

TEST_F (Render, BadInputGivesOneLineAndNoFile)
{
    // good.wav is the valid input that most refusals pair with a bad option. other-rate.wav and
    // three.wav differ from it only in rate and channel count. takes is an existing folder, and
    // text.wav is a .wav file holding only text.
    writeAudio (file ("good.wav"), bursts (2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.2, 1u));
    writeAudio (file ("other-rate.wav"),
                bursts (1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.2, 1u));
    writeAudio (file ("three.wav"), bursts (3, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.2, 1u));
    fs::create_directories (dir / "takes");
    {
        FILE* text = std::fopen (file ("text.wav").c_str(), "w");
        std::fputs ("not audio at all\n", text);
        std::fclose (text);
    }
    const std::string good = "'" + file ("good.wav") + "' '" + file ("out.wav") + "'";
    struct Case
    {
        const char* name;
        std::string arguments;
        int status;
        std::string says;
    };
    // Status 1 marks input or values that were read but refused. Status 2 marks a command line
    // that could not be parsed. Where says ends in a newline, it is the whole line, prefix
    // included.
    const Case cases[] = {
        {"missing input", "'" + file ("missing.wav") + "' '" + file ("out.wav") + "'", 1,
         "no input file"},
        {"not an audio file", "'" + file ("text.wav") + "' '" + file ("out.wav") + "'", 1,
         "cannot read input"},
        {"three channels", "'" + file ("three.wav") + "' '" + file ("out.wav") + "'", 1, "1 or 2"},
        {"unknown title", "--set 'Attack Treshold=-30' " + good, 1,
         "klarvine-host: unknown parameter \"Attack Treshold\"; did you mean \"Attack Thresh\"? "
         "(klarvine-host params lists them all)\n"},
        {"unknown title, one word longer", "--set 'Attack Threshold=-30' " + good, 1,
         "unknown parameter \"Attack Threshold\"; did you mean \"Attack Thresh\"?"},
        {"unknown title, two letters swapped", "--set 'Lookahaed Time=5' " + good, 1,
         "did you mean \"Lookahead Time\"?"},
        {"unknown title, the start of several", "--set 'Hold=5' " + good, 1,
         "did you mean \"Hold Open Time\", \"Hold Open Notes\" or \"Hold Closed Time\"?"},
        {"unknown title near none", "--set 'Wobble=1' " + good, 1,
         "klarvine-host: unknown parameter \"Wobble\" (klarvine-host params lists them all)\n"},
        {"value out of range", "--set 'Attack Thresh=50' " + good, 1, "out of range"},
        {"value below the range", "--set 'Attack Thresh=-300' " + good, 1,
         "klarvine-host: \"-300\" is out of range for \"Attack Thresh\" (-60 to 0 dB)\n"},
        {"list entry that is none", "--set 'Sync Attack=On' " + good, 1,
         "klarvine-host: cannot read \"On\" as a value of \"Sync Attack\" (Yes or No)\n"},
        {"note value that is none", "--set 'Attack Notes=1/7' " + good, 1,
         "klarvine-host: \"1/7\" is not a note value of \"Attack Notes\" (1/128 \u2026 1/1)\n"},
        {"value below the range", "--set 'Range=-200' " + good, 1, "out of range"},
        {"value beyond the range with its unit", "--set 'Beat Skip=150 %' " + good, 1,
         "out of range"},
        {"value that is no number", "--set 'Attack Thresh=loud' " + good, 1,
         "cannot read \"loud\" as a value of \"Attack Thresh\" (-60 to 0 dB)"},
        {"read-only parameter", "--set 'Max Gate=1' " + good, 1, "read-only"},
        {"side chain at another rate", "--sidechain '" + file ("other-rate.wav") + "' " + good, 1,
         "Hz"},
        {"missing side chain", "--sidechain '" + file ("nope.wav") + "' " + good, 1,
         "no side-chain file"},
        {"output that is a folder", "'" + file ("good.wav") + "' '" + file ("takes") + "'", 1,
         "klarvine-host: the output '" + file ("takes") +
             "' is a folder; name a file in it, ending in .wav, .flac or .aiff\n"},
        {"output that names a folder", "'" + file ("good.wav") + "' '" + file ("new") + "/'", 1,
         "is a folder"},
        {"unsupported output", "'" + file ("good.wav") + "' '" + file ("out.mp3") + "'", 1,
         "unsupported output format"},
        {"output over the input", "'" + file ("good.wav") + "' '" + file ("good.wav") + "'", 1,
         "overwrite"},
        {"setting without a value", "--set 'Attack Thresh' " + good, 2, "Title=value"},
        {"tempo that is no number", "--tempo fast " + good, 2, "--tempo"},
        {"tempo out of range", "--tempo 0 " + good, 1, "tempo"},
        {"block of zero", "--block 0 " + good, 2, "--block"},
        {"unknown option", "--loud " + good, 2, "unknown option"},
    };
    // Taken once before any case runs, so the check below catches an output or temporary file that
    // any single refusal leaves behind.
    auto before = filesLeft();
    for (const Case& c : cases)
    {
        std::string printed;
        EXPECT_EQ (command (c.arguments, printed), c.status) << c.name << ": " << printed;
        // Exactly one newline: the refusal is the only thing printed, with no progress or second
        // message.
        EXPECT_EQ (std::count (printed.begin(), printed.end(), '\n'), 1)
            << c.name << ": " << printed;
        EXPECT_NE (printed.find (c.says), std::string::npos) << c.name << ": " << printed;
        EXPECT_EQ (filesLeft(), before) << c.name << ": a file was left behind";
    }
}

// Patches bytes of a file in place.
void patch (const std::string& path, std::streamoff offset, const std::vector<uint8_t>& bytes)
{
    // Opened for both reading and writing so the file is not truncated. The write overwrites bytes
    // in place from the offset. The assertion returns from this function if the file cannot be
    // opened.
    std::fstream f (path, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE (f) << path;
    f.seekp (offset);
    f.write (reinterpret_cast<const char*> (bytes.data()),
             static_cast<std::streamsize> (bytes.size()));
}

TEST_F (Render, SettingsAreCheckedAgainstWhatTheyTake)
{
    writeAudio (file ("in.wav"), bursts (2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.2, 1u));
    const std::string files = " '" + file ("in.wav") + "' '" + file ("out.wav") + "'";
    struct Case
    {
        const char* setting;
        const char* refusal; // null: taken
    };
    // Taken settings are only checked for a zero exit. Each refusal must be the entire output, one
    // line with the fixed prefix. The range shown follows the parameter's own unit even when the
    // value used another, as with 4 s against the 0.01 to 3000 ms of Attack Time.
    const Case cases[] = {
        // The ends, a value that shows as an end, units that scale the number, the words.
        {"Attack Thresh=-60", nullptr},
        {"Attack Thresh=0 dB", nullptr},
        {"Range=-120.04", nullptr},
        {"Lo-Cut Freq=5 kHz", nullptr},
        {"Lo-Cut Freq=off", nullptr},
        {"Hi-Cut Freq=20 kHz", nullptr},
        {"Scroll Time=500 ms", nullptr},
        {"Attack Time=3 s", nullptr},
        {"Lookahead Time=0", nullptr},
        {"Beat Skip=100 %", nullptr},
        {"Attack Notes=3/16", nullptr},
        {"Attack Notes=1/8 dotted", nullptr},
        {"Attack Notes=20", nullptr}, // a bare number is an index into the list
        {"Lookahead Notes=off", nullptr},
        {"Attack Shape=Arched", nullptr},
        // Beyond an end, in the parameter's unit or another.
        {"Range=-120.1", "\"-120.1\" is out of range for \"Range\" (-120 to 0 dB)"},
        {"Attack Time=4 s", "\"4 s\" is out of range for \"Attack Time\" (0.01 to 3000 ms)"},
        {"Lookahead Time=-5",
         "\"-5\" is out of range for \"Lookahead Time\" (0 to 1000 ms, or off)"},
        {"Lo-Cut Freq=5", "\"5\" is out of range for \"Lo-Cut Freq\" (10 to 20000 Hz, or off)"},
        {"Hi-Cut Freq=25 kHz",
         "\"25 kHz\" is out of range for \"Hi-Cut Freq\" (10 to 20000 Hz, or off)"},
        {"Scroll Time=30000 ms", "\"30000 ms\" is out of range for \"Scroll Time\" (0.25 to 20 s)"},
        {"Beat Skip=150", "\"150\" is out of range for \"Beat Skip\" (0 to 100 %, or off)"},
        {"Skip Pattern=1000", "\"1000\" is out of range for \"Skip Pattern\" (0 to 999)"},
        // Note values and list entries that are none.
        {"Attack Notes=21", "\"21\" is not a note value of \"Attack Notes\" (1/128 \u2026 1/1)"},
        {"Attack Notes=quiet",
         "cannot read \"quiet\" as a value of \"Attack Notes\" (1/128 \u2026 1/1)"},
        {"Lookahead Notes=1/128",
         "\"1/128\" is not a note value of \"Lookahead Notes\" (1/64 \u2026 1/1, or off)"},
        {"Attack Notes Menu=1/7",
         "\"1/7\" is not a note value of \"Attack Notes Menu\" (1/128 \u2026 1/1)"},
        {"Duck=yes", "cannot read \"yes\" as a value of \"Duck\" (Yes or No)"},
        {"Attack Shape=Round",
         "cannot read \"Round\" as a value of \"Attack Shape\" (Linear, S-Curve, Arched or "
         "Scooped)"},
        {"AB=C", "cannot read \"C\" as a value of \"AB\" (A or B)"},
    };
    for (const Case& c : cases)
    {
        std::string printed;
        int status = command ("--set '" + std::string (c.setting) + "'" + files, printed);
        if (!c.refusal)
        {
            EXPECT_EQ (status, 0) << c.setting << ": " << printed;
            continue;
        }
        EXPECT_EQ (status, 1) << c.setting << ": " << printed;
        EXPECT_EQ (printed, "klarvine-host: " + std::string (c.refusal) + "\n") << c.setting;
    }
}

// The lines of a text.
std::vector<std::string> linesOf (const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    // Only text ended by a newline becomes a line, so a trailing part without one is dropped. For
    // example, "a\nb" gives just "a".
    for (size_t end; (end = text.find ('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back (text.substr (from, end - from));
    return lines;
}

TEST_F (Render, TheParamsCommandListsEverySettableParameter)
{
    std::string printed;
    // The params command runs without timeout and outside command(), since that helper always adds
    // render.
    std::string line =
        std::string ("'") + KLARVINE_HOST + "' params --bundle '" + KLARVINE_BUNDLE + "' 2>&1";
    FILE* pipe = ::popen (line.c_str(), "r");
    ASSERT_TRUE (pipe);
    char buffer[512];
    while (std::fgets (buffer, sizeof buffer, pipe))
        printed += buffer;
    ASSERT_EQ (::pclose (pipe), 0) << printed;
    const auto lines = linesOf (printed);

    // A line for each parameter that is not read-only, in the controller's order, and none
    // for the others.
    std::string error;
    auto module = TestHost::Module::load (KLARVINE_BUNDLE, error);
    ASSERT_TRUE (module) << error;
    TestHost::HostContext host;
    TestHost::PlugProvider plug (*module, host);
    IEditController* controller = plug.controller();
    ASSERT_TRUE (controller);
    std::vector<std::string> settable;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ (controller->getParameterInfo (i, info), kResultOk);
        std::string title;
        for (const TChar* t = info.title; *t; ++t)
            title += static_cast<char> (*t);
        if (!(info.flags & ParameterInfo::kIsReadOnly))
            settable.push_back (title);
    }
    // The two extra lines are the heading and the column names. After them, lines map one to one
    // onto the settable titles in controller order.
    ASSERT_EQ (lines.size(), settable.size() + 2) << printed; // a heading and the column names
    EXPECT_EQ (lines[1].rfind ("Title ", 0), 0u) << lines[1];
    for (size_t i = 0; i < settable.size(); ++i)
        EXPECT_EQ (lines[i + 2].rfind (settable[i] + "  ", 0), 0u) << lines[i + 2];

    // Rows of each kind: title, range or entries, default, the words it takes.
    struct Row
    {
        const char* title;
        std::vector<std::string> columns;
    };
    const Row rows[] = {
        {"Attack Thresh", {"-60 to 0 dB"}},
        {"Lookahead Time", {"0 to 1000 ms", "\"off\""}},
        {"Hi-Cut Freq", {"10 to 20000 Hz", "off", "\"off\""}},
        {"Scroll Time", {"0.25 to 20 s"}},
        {"Sync Attack", {"Yes or No", "\"No\", \"Yes\""}},
        {"Attack Shape", {"Linear, S-Curve, Arched or Scooped"}},
        {"Attack Notes",
         {"1/128 \u2026 1/1", "note values 1/128 1/96 1/64 1/48 3/128 1/32 1/24 3/64 1/16 1/12 "
                              "3/32 1/8 1/6 3/16 1/4 1/3 3/8 1/2 2/3 3/4 1/1"}},
        {"Lookahead Notes", {"1/64 \u2026 1/1", "\"off\", note values 1/64 1/48"}},
    };
    for (const Row& row : rows)
    {
        auto found = std::find_if (lines.begin(), lines.end(),
                                   [&] (const std::string& l)
                                   { return l.rfind (std::string (row.title) + "  ", 0) == 0; });
        ASSERT_NE (found, lines.end()) << row.title;
        size_t at = 0;
        // Each column must appear after the previous one, each preceded by two spaces. When a
        // column is missing, the search point stays put, so the columns that follow are still
        // checked.
        for (const auto& column : row.columns)
        {
            size_t next = found->find ("  " + column, at);
            EXPECT_NE (next, std::string::npos) << *found << "\n  lacks, in order: " << column;
            at = next == std::string::npos ? at : next + column.size();
        }
    }

    // The help of render names the command.
    EXPECT_EQ (command ("--help", printed), 0);
    EXPECT_NE (printed.find ("klarvine-host params"), std::string::npos) << printed;
}

// Frames of a file as far as it can be read, whatever its header says.
int64_t readableFrames (const std::string& path)
{
    SF_INFO info{};
    SNDFILE* f = sf_open (path.c_str(), SFM_READ, &info);
    if (!f)
        return -1;
    std::vector<float> buffer (static_cast<size_t> (512 * info.channels));
    int64_t total = 0;
    // Reads 512-frame chunks until a short or failed read. The total is what libsndfile can
    // actually decode, which for a damaged file is less than its header claims. It returns -1 when
    // the file cannot be opened at all.
    for (sf_count_t n; (n = sf_readf_float (f, buffer.data(), 512)) > 0 && n <= 512;)
    {
        total += n;
        if (n < 512)
            break;
    }
    sf_close (f);
    return total;
}

std::string seconds (int64_t frames, int rate)
{
    char text[32];
    // Two decimals and a unit, as in "0.50 s", which is the wording the command uses in its
    // messages.
    std::snprintf (text, sizeof text, "%.2f s", static_cast<double> (frames) / rate);
    return text;
}

TEST_F (Render, ShortAndCorruptFilesRenderWhatTheyHoldAndSaySo)
{
    enum class Harm
    {
        kNone,
        kCut,       // the file cut to a share of its size
        kScrambled, // bytes in the middle of the audio overwritten
    };
    struct Case
    {
        const char* name;
        const char* input;
        int format;
        Harm harm;
        double share;
        const char* warning; // its start; null: none
    };
    const Case cases[] = {
        {"whole WAV", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, Harm::kNone, 1.0, nullptr},
        {"WAV cut inside its data", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, Harm::kCut, 0.03,
         "the input '"},
        {"AIFF cut inside its data", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, Harm::kCut, 0.5,
         "the input '"},
        {"FLAC cut short", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, Harm::kCut, 0.3,
         "reading the input '"},
        {"FLAC scrambled", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, Harm::kScrambled, 0.1,
         "reading the input '"},
        {"FLAC scrambled from its first frame", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
         Harm::kScrambled, 0.0, "reading the input '"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        const std::string in = file (c.input), out = file ("out.wav");
        // Every case writes 1.0 s of stereo at 48000 Hz, 48000 frames. That is the "1.00 s its
        // header gives" the warning must quote.
        writeAudio (in, bursts (2, 48000, c.format, 1.0, 9u));
        const auto size = fs::file_size (in);
        // Cutting the file keeps the header intact but shortens the data. For example, a share of
        // 0.03 leaves only a small fraction of the 48000 frames readable.
        if (c.harm == Harm::kCut)
            fs::resize_file (in, static_cast<uintmax_t> (size * c.share));
        if (c.harm == Harm::kScrambled)
        {
            // From a share of the file on, or from the first frame's sync code (0xFFF8).
            auto from = static_cast<std::streamoff> (size * c.share);
            if (c.share == 0.0)
            {
                std::ifstream f (in, std::ios::binary);
                std::string bytes ((std::istreambuf_iterator<char> (f)), {});
                // If the sync code is not found, npos converts to -1 and the assertion fails.
                // Requiring an offset above 4 also rules out a match inside the "fLaC" marker.
                from = static_cast<std::streamoff> (bytes.find ("\xFF\xF8"));
                ASSERT_GT (from, 4);
            }
            // Half the file's size in patterned bytes is written from the offset on. That is
            // enough to spoil every frame that follows it.
            std::vector<uint8_t> noise (size / 2);
            for (size_t k = 0; k < noise.size(); ++k)
                noise[k] = static_cast<uint8_t> (k * 7919u >> 3);
            patch (in, from, noise);
        }
        const int64_t readable = readableFrames (in);
        std::string printed;
        // A damaged input still exits with 0. The render writes what it could read rather than
        // refusing.
        ASSERT_EQ (command ("'" + in + "' '" + out + "'", printed), 0) << printed;
        // What could be read is written, and the warning comes last.
        EXPECT_EQ (readAudio (out).frames(), readable);
        const auto lines = linesOf (printed);
        ASSERT_FALSE (lines.empty());
        EXPECT_EQ (lines[0], "klarvine-host: rendered " + seconds (readable, 48000) + " to " + out);
        if (!c.warning)
        {
            EXPECT_EQ (lines.size(), 1u) << printed;
            continue;
        }
        ASSERT_EQ (lines.size(), 2u) << printed;
        const std::string& warning = lines[1];
        EXPECT_EQ (
            warning.rfind ("klarvine-host: warning: " + std::string (c.warning) + in + "' ", 0), 0u)
            << warning;
        EXPECT_NE (warning.find (" after " + seconds (readable, 48000) +
                                 " of the 1.00 s its header gives"),
                   std::string::npos)
            << warning;
        EXPECT_NE (warning.find ("the output holds what was read"), std::string::npos) << warning;
        // The warning must be the command's own wording, with no libsndfile error text passed
        // through.
        EXPECT_EQ (warning.find ("Error :"), std::string::npos) << warning;
        // Confirms the damage actually shortened what is readable, so the warning checks above
        // were really exercised.
        EXPECT_LT (readable, 48000);
        // Both files are removed because later cases reuse the same names, in.flac for instance,
        // with another format or harm.
        fs::remove (in);
        fs::remove (out);
    }
}

TEST_F (Render, ASideChainShorterThanTheInputIsNamed)
{
    writeAudio (file ("in.wav"), bursts (1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1.5, 7u));
    writeAudio (file ("side.wav"), bursts (1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.9, 11u));
    // And a side chain cut short of its own header, shorter than the input too.
    writeAudio (file ("cut.wav"), bursts (1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2.0, 11u));
    // The 2 * 22050 bytes of data are 22050 frames of 16-bit mono, which at 44100 Hz is the 0.50 s
    // the expected warnings quote.
    fs::resize_file (file ("cut.wav"), 44 + 2 * 22050);
    struct Case
    {
        const char* side;
        std::vector<std::string> warnings;
    };
    // The cut file yields two warnings in order: first its header's length, then how much shorter
    // it is than the input. Using the input as its own side chain yields none.
    const Case cases[] = {
        {"side.wav",
         {"the side chain '" + file ("side.wav") +
          "' ended after 0.90 s of the input's 1.50 s; the gate heard silence from there on"}},
        {"cut.wav",
         {"the side chain '" + file ("cut.wav") +
              "' ended after 0.50 s of the 2.00 s its header gives",
          "the side chain '" + file ("cut.wav") +
              "' ended after 0.50 s of the input's 1.50 s; the gate heard silence from there on"}},
        {"in.wav", {}},
    };
    for (const Case& c : cases)
    {
        std::string printed;
        ASSERT_EQ (command ("--sidechain '" + file (c.side) + "' '" + file ("in.wav") + "' '" +
                                file ("out.wav") + "'",
                            printed),
                   0)
            << printed;
        auto lines = linesOf (printed);
        ASSERT_EQ (lines.size(), c.warnings.size() + 1) << printed;
        for (size_t i = 0; i < c.warnings.size(); ++i)
            EXPECT_EQ (lines[i + 1], "klarvine-host: warning: " + c.warnings[i]);
        // The output always has the input's length: 1.5 s at 44100 Hz is 66150 frames, whatever
        // the side chain's length.
        EXPECT_EQ (readAudio (file ("out.wav")).frames(), 66150) << c.side;
    }
}

TEST_F (Render, AFlacWithoutALengthEndsWithItsAudio)
{
    // A FLAC stream may leave its total sample count at 0 ("unknown"): the render reads to the
    // end of the audio and stops, instead of taking the count for endless.
    Audio input = bursts (2, 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.5, 5u);
    writeAudio (file ("in.flac"), input);
    // STREAMINFO follows "fLaC" and its 4-byte header; the count is the low 36 bits of its
    // bytes 10 to 17, after the rate, channels and bits per sample.
    std::vector<uint8_t> head (26);
    {
        std::ifstream f (file ("in.flac"), std::ios::binary);
        f.read (reinterpret_cast<char*> (head.data()), 26);
    }
    ASSERT_EQ (std::string (head.begin(), head.begin() + 4), "fLaC");
    // STREAMINFO bytes 10 to 17 are file bytes 18 to 25, after the 4-byte marker and the 4-byte
    // block header. The low 36 bits of those eight bytes are the low half of byte 21 plus bytes 22
    // to 25. The high half of byte 21, which belongs to the bits per sample, is kept.
    patch (file ("in.flac"), 21, {static_cast<uint8_t> (head[21] & 0xF0), 0, 0, 0, 0});

    std::string printed;
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ (command ("'" + file ("in.flac") + "' '" + file ("out.wav") + "'", printed), 0)
        << printed;
    // Thirty seconds is well under the command's 60-second timeout. A render that takes the
    // unknown count for endless therefore fails here, not by timing out.
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (30));
    EXPECT_EQ (readAudio (file ("out.wav")).frames(), input.frames());
}

TEST_F (Render, SampleRatesOutsideTheSupportedOnesAreRefused)
{
    // A WAV header's rate is its bytes 24 to 27; corrupt ones are refused before any audio
    // runs, in one line that names the rate, and leave no file.
    struct Case
    {
        uint32_t rate;
        bool accepted;
    };
    // The ends of the accepted span, 8000 and 768000, are taken. The values one past each end,
    // zero and a huge value are refused.
    const Case cases[] = {
        {1270000000u, false}, {768001u, false}, {7999u, false},
        {0u, false},          {8000u, true},    {768000u, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.rate);
        writeAudio (file ("in.wav"), bursts (1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.05, 2u));
        // WAV fields are little-endian, so the rate is written lowest byte first. Only the header
        // changes; the same 2400 frames of data are then read at the patched rate.
        patch (file ("in.wav"), 24,
               {static_cast<uint8_t> (c.rate), static_cast<uint8_t> (c.rate >> 8),
                static_cast<uint8_t> (c.rate >> 16), static_cast<uint8_t> (c.rate >> 24)});
        std::string printed;
        int status = command ("'" + file ("in.wav") + "' '" + file ("out.wav") + "'", printed);
        if (c.accepted)
        {
            EXPECT_EQ (status, 0) << printed;
            EXPECT_EQ (readAudio (file ("out.wav")).rate, static_cast<int> (c.rate));
        }
        else
        {
            EXPECT_EQ (status, 1) << printed;
            EXPECT_EQ (std::count (printed.begin(), printed.end(), '\n'), 1) << printed;
            if (c.rate != 0) // libsndfile itself refuses a rate of 0
            {
                EXPECT_NE (printed.find ("sample rate of " + std::to_string (c.rate) + " Hz"),
                           std::string::npos)
                    << printed;
                EXPECT_NE (printed.find ("8000 to 768000 Hz"), std::string::npos) << printed;
            }
            // After a refusal, only the input may remain: no output and no temporary file.
            EXPECT_EQ (filesLeft(), (std::vector<std::string>{"in.wav"}));
        }
        fs::remove (file ("out.wav"));
    }
}

TEST_F (Render, AFolderAndTheHelp)
{
    fs::create_directories (dir / "takes");
    std::string printed;
    // A folder given as the input is refused with status 1.
    EXPECT_EQ (command ("'" + file ("takes") + "' '" + file ("out.wav") + "'", printed), 1);
    EXPECT_NE (printed.find ("is a folder"), std::string::npos) << printed;
    // A folder given as the side chain is refused too, and named as one, even though no input file
    // follows.
    EXPECT_EQ (command ("--sidechain '" + file ("takes") + "'", printed), 1);
    EXPECT_NE (printed.find ("the side-chain '" + file ("takes") + "' is a folder"),
               std::string::npos)
        << printed;

    for (const char* help : {"--help", "-h"})
    {
        EXPECT_EQ (command (help, printed), 0) << help;
        EXPECT_EQ (printed.rfind ("usage: klarvine-host render", 0), 0u) << printed;
        EXPECT_NE (printed.find ("--set"), std::string::npos) << printed;
    }
}

// The command started with its own process id, for signals.
pid_t spawnRender (const std::vector<std::string>& arguments)
{
    // The command is started directly rather than through a shell or timeout. The returned pid is
    // then the render itself, and a signal sent to it is not caught by a wrapper.
    std::vector<std::string> all = {KLARVINE_HOST, "render", "--bundle", KLARVINE_BUNDLE};
    all.insert (all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings held by all, which outlive the posix_spawn call that reads
    // them.
    for (auto& a : all)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Both output streams are discarded; the test judges the render only by its exit and the files
    // it leaves.
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    EXPECT_EQ (posix_spawn (&pid, KLARVINE_HOST, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy (&actions);
    return pid;
}

TEST_F (Render, ASignalMidRenderLeavesNoPartialFile)
{
    // Long enough in single-sample blocks never to end before the signal.
    writeAudio (file ("in.wav"), bursts (1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 60.0, 4u));
    for (int signal : {SIGINT, SIGTERM})
    {
        SCOPED_TRACE (signal);
        pid_t pid = spawnRender ({"--block", "1", file ("in.wav"), file ("out.wav")});
        ASSERT_GT (pid, 0);
        // Signalled once its temporary file exists.
        std::string partial = file ("out.wav.partial-" + std::to_string (pid));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        // Polls every 2 ms for up to 30 s. If the file never appears, the expectation below fails,
        // but the signal is still sent so the child is reaped.
        while (!fs::exists (partial) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        EXPECT_TRUE (fs::exists (partial));
        ::kill (pid, signal);
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        // The render must end by the same signal, not by a normal exit. The parent then sees what
        // it would have seen had the render not cleaned up.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signal)
            << "ends by the signal, as it would have";
        // Only the input remains, so the temporary file was removed before the render ended.
        EXPECT_EQ (filesLeft(), (std::vector<std::string>{"in.wav"}));
    }
}

// The command on a terminal of that width, with stdout away so that only stderr's bar reaches
// it; what the terminal showed.
std::string onTerminal (unsigned short columns, const std::vector<std::string>& arguments,
                        int& status)
{
    std::vector<std::string> all = {KLARVINE_HOST, "render", "--bundle", KLARVINE_BUNDLE};
    all.insert (all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 24;
    int terminal = -1;
    // forkpty makes the child's terminal exactly columns wide, which is the width the progress bar
    // must fit.
    pid_t pid = forkpty (&terminal, nullptr, nullptr, &size);
    if (pid < 0)
        return {};
    if (pid == 0)
    {
        int null = ::open ("/dev/null", O_WRONLY);
        // Only stdout goes to /dev/null; stderr stays on the pseudo-terminal. Exit codes 126 and
        // 127 tell a failed redirect from a failed execv.
        if (null < 0 || ::dup2 (null, STDOUT_FILENO) < 0)
            _exit (126);
        execv (KLARVINE_HOST, argv.data());
        _exit (127);
    }
    std::string shown;
    char buffer[512];
    // Reads until read returns 0 or an error, which happens once the child's side of the terminal
    // has closed.
    for (ssize_t n; (n = ::read (terminal, buffer, sizeof buffer)) > 0;)
        shown.append (buffer, static_cast<size_t> (n));
    ::close (terminal);
    status = -1;
    int waited = 0;
    // status stays -1 unless the child exited normally, so a crash or signal fails the status
    // assertion.
    if (::waitpid (pid, &waited, 0) == pid && WIFEXITED (waited))
        status = WEXITSTATUS (waited);
    return shown;
}

TEST_F (Render, TheProgressBarFitsTheTerminalAndNeedsOne)
{
    // Progress shows for inputs longer than ten seconds.
    writeAudio (file ("in.wav"), bursts (1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11.0, 6u));
    struct Case
    {
        unsigned short columns;
        const char* last; // what the bar ends with; null: nothing at all
    };
    const Case cases[] = {
        {80, "] 100%"}, {30, "] 100%"}, {9, "[#] 100%"}, {6, "100%"}, {3, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.columns);
        fs::remove (file ("out.wav"));
        int status = -1;
        std::string shown = onTerminal (c.columns, {file ("in.wav"), file ("out.wav")}, status);
        ASSERT_EQ (status, 0) << shown;
        // Each redraw starts with a carriage return; none may reach the last column.
        size_t longest = 0;
        std::string segment;
        // The appended newline closes the last segment, so text after the final carriage return is
        // measured too.
        for (char ch : shown + "\n")
        {
            if (ch == '\r' || ch == '\n')
            {
                longest = std::max (longest, segment.size());
                segment.clear();
            }
            else
                segment += ch;
        }
        // Strictly shorter than the width: a segment that fills the last column could make the
        // terminal wrap.
        EXPECT_LT (longest, size_t (c.columns)) << shown;
        if (c.last)
        {
            auto end = shown.find_last_not_of ("\r\n");
            ASSERT_NE (end, std::string::npos);
            // The final text, with trailing carriage returns and newlines stripped, must end with
            // the expected bar.
            EXPECT_EQ (shown.substr (0, end + 1).substr (end + 1 - std::strlen (c.last)), c.last)
                << shown;
        }
        else
            EXPECT_EQ (shown.find_first_not_of ("\r\n"), std::string::npos) << shown;
    }

    // Redrawn at most ten times a second, however many blocks there are, and always at the end.
    {
        auto started = std::chrono::steady_clock::now();
        int status = -1;
        std::string shown =
            onTerminal (80, {"--block", "16", file ("in.wav"), file ("small-blocks.wav")}, status);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        ASSERT_EQ (status, 0) << shown;
        // Every redraw carries one percent sign, so this counts redraws. Blocks of 16 frames give
        // far more blocks than redraws, and the limit is ten per second of wall-clock time plus
        // two.
        auto redraws = std::count (shown.begin(), shown.end(), '%');
        EXPECT_LE (redraws, 10.0 * took.count() + 2) << took.count() << " s:\n" << shown;
        EXPECT_GE (redraws, 1) << shown;
        EXPECT_NE (shown.find ("] 100%"), std::string::npos) << shown;
    }

    // Without a terminal: no bar at all.
    std::string printed;
    // Through the pipe that command() opens, stderr is not a terminal, so neither a percentage nor
    // a carriage return may appear.
    ASSERT_EQ (command ("'" + file ("in.wav") + "' '" + file ("piped.wav") + "'", printed), 0);
    EXPECT_EQ (printed.find ('%'), std::string::npos) << printed;
    EXPECT_EQ (printed.find ('\r'), std::string::npos) << printed;
}

} // namespace

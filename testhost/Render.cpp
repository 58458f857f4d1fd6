// The render command: files read and written with libsndfile, the plug-in driven through the
// test host as Render.h describes.
#include "Render.h"

#include "TestHost.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#if !defined(_WIN32)
#include <csignal>
#include <cstring>
#include <unistd.h>
#endif

namespace TestHost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

namespace fs = std::filesystem;

struct SndFileCloser
{
    void operator() (SNDFILE* file) const { sf_close (file); }
};
using SndFile = std::unique_ptr<SNDFILE, SndFileCloser>;

// Where samples come from: a file or memory, interleaved float frames.
class Source
{
public:
    virtual ~Source() = default;
    virtual int64_t read (float* interleaved, int64_t frames) = 0;
    int32_t channels{0};
    double sampleRate{0.0};
    int64_t frames{0};
    int format{SF_FORMAT_WAV | SF_FORMAT_FLOAT};
};

class FileSource : public Source
{
public:
    bool open (const std::string& path, const char* what, std::string& error)
    {
        std::error_code failed;
        auto status = fs::status (path, failed);
        if (fs::is_directory (status))
        {
            error = std::string ("the ") + what + " '" + path + "' is a folder, not an audio file";
            return false;
        }
        if (!fs::exists (status))
        {
            error = std::string ("no ") + what + " file '" + path + "'";
            return false;
        }
        if (!fs::is_regular_file (status))
        {
            error = std::string ("the ") + what + " '" + path + "' is not a regular file";
            return false;
        }
        SF_INFO info{};
        file.reset (sf_open (path.c_str(), SFM_READ, &info));
        if (!file)
        {
            error =
                std::string ("cannot read ") + what + " '" + path + "': " + sf_strerror (nullptr);
            return false;
        }
        if (info.channels < 1 || info.channels > 2)
        {
            error = std::string ("the ") + what + " '" + path + "' has " +
                    std::to_string (info.channels) + " channels; 1 or 2 are supported";
            return false;
        }
        if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate)
        {
            error = std::string ("the ") + what + " '" + path + "' has a sample rate of " +
                    std::to_string (info.samplerate) + " Hz; " + std::to_string (kMinSampleRate) +
                    " to " + std::to_string (kMaxSampleRate) + " Hz are supported";
            return false;
        }
        channels = info.channels;
        sampleRate = info.samplerate;
        // Only a hint: a stream may give 0 or a corrupt count, and reading goes on to the end.
        frames = info.frames;
        format = info.format;
        return true;
    }

    int64_t read (float* interleaved, int64_t count) override
    {
        return sf_readf_float (file.get(), interleaved, count);
    }

private:
    SndFile file;
};

class MemorySource : public Source
{
public:
    int64_t read (float* interleaved, int64_t count) override
    {
        int64_t n = std::min<int64_t> (count, frames - position);
        std::copy (samples.begin() + position * channels,
                   samples.begin() + (position + n) * channels, interleaved);
        position += n;
        return n;
    }
    std::vector<float> samples;
    int64_t position{0};
};

std::string lower (std::string text)
{
    for (char& c : text)
        c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    return text;
}

std::string narrow (const TChar* text)
{
    std::string s;
    for (; text && *text; ++text)
        s += *text < 0x80 ? static_cast<char> (*text) : '?';
    return s;
}

// The output's container from its extension, its sample format the input's where the
// container takes it.
bool outputFormat (const std::string& path, const Source& source, int& format, std::string& error)
{
    std::string ext = lower (fs::path (path).extension().string());
    int major = 0;
    if (ext == ".wav")
        major = SF_FORMAT_WAV;
    else if (ext == ".flac")
        major = SF_FORMAT_FLAC;
    else if (ext == ".aif" || ext == ".aiff")
        major = SF_FORMAT_AIFF;
    else
    {
        error = "unsupported output format '" + ext + "' (use .wav, .flac or .aiff)";
        return false;
    }
    for (int subtype : {source.format & SF_FORMAT_SUBMASK, int (SF_FORMAT_PCM_24)})
    {
        SF_INFO info{};
        info.channels = source.channels;
        info.samplerate = static_cast<int> (source.sampleRate);
        info.format = major | subtype;
        if (sf_format_check (&info))
        {
            format = info.format;
            return true;
        }
    }
    error = "cannot write " + ext + " at " + std::to_string (static_cast<int> (source.sampleRate)) +
            " Hz";
    return false;
}

// Each setting as a parameter change: the controller finds the title and reads the value.
bool applySettings (PlugProvider& plug, ProcessSession& session, const RenderOptions& options,
                    std::string& error)
{
    IEditController* controller = plug.controller();
    for (const auto& [title, text] : options.settings)
    {
        ParameterInfo found{};
        bool known = false;
        for (int32 i = 0; controller && i < controller->getParameterCount() && !known; ++i)
        {
            ParameterInfo info{};
            if (controller->getParameterInfo (i, info) == kResultOk &&
                lower (narrow (info.title)) == lower (title))
            {
                found = info;
                known = true;
            }
        }
        if (!known)
        {
            error = "unknown parameter \"" + title + "\"";
            return false;
        }
        if (found.flags & ParameterInfo::kIsReadOnly)
        {
            error = "\"" + title + "\" is read-only";
            return false;
        }
        String128 wide{};
        for (size_t i = 0; i < text.size() && i < 127; ++i)
            wide[i] = static_cast<TChar> (static_cast<unsigned char> (text[i]));
        ParamValue normalized = 0.0;
        if (controller->getParamValueByString (found.id, wide, normalized) != kResultOk ||
            !std::isfinite (normalized))
        {
            error = "cannot read \"" + text + "\" as a value of \"" + title + "\"";
            return false;
        }
        if (normalized < -1e-9 || normalized > 1.0 + 1e-9)
        {
            error = "\"" + text + "\" is out of range for \"" + title + "\"";
            return false;
        }
        session.inputChanges().add (found.id, 0, std::clamp (normalized, 0.0, 1.0));
    }
    return true;
}

class Renderer
{
public:
    Renderer (const RenderOptions& options_, Source& input_, Source* side_)
        : options (options_), input (input_), side (side_)
    {
    }

    bool run (SNDFILE* output, RenderResult& result, std::string& error)
    {
        std::string loadError;
        auto module = Module::load (options.bundle, loadError);
        if (!module)
        {
            error = loadError;
            return false;
        }
        HostContext host;
        PlugProvider plug (*module, host);
        if (!plug.ok())
        {
            error = "the plug-in did not start: " + plug.error();
            return false;
        }
        const int32 block = options.blockSize;
        BusLayout layout{input.channels, side ? side->channels : 0, input.channels};
        ProcessSession session (plug, input.sampleRate, block, layout);
        if (session.start() != kResultOk)
        {
            error = "the plug-in refused " + std::to_string (input.channels) + " channels at " +
                    std::to_string (static_cast<int> (input.sampleRate)) + " Hz";
            return false;
        }
        ProcessContext& context = session.context();
        context.tempo = options.tempo;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
        auto preroll = static_cast<int64_t> (std::ceil (kPrerollSeconds * input.sampleRate));
        context.projectTimeSamples = -preroll;
        context.projectTimeMusic = -preroll / input.sampleRate * options.tempo / 60.0;
        if (!applySettings (plug, session, options, error))
            return false;

        for (int64_t done = 0; done < preroll; done += block)
            session.run (static_cast<int32> (std::min<int64_t> (block, preroll - done)));
        uint32 latency = plug.processor()->getLatencySamples();

        std::vector<float> in (static_cast<size_t> (block) * input.channels);
        std::vector<float> sideIn (side ? static_cast<size_t> (block) * side->channels : 0);
        std::vector<float> out (static_cast<size_t> (block) * input.channels);
        // The input runs until its first short read, whatever length its header gave; then as
        // many samples of silence as the latency.
        bool inputEnded = false;
        int64_t tailLeft = latency;
        const bool showProgress = options.progress && input.frames > 10 * input.sampleRate &&
                                  input.frames < (int64_t (1) << 50);
        int64_t processed = 0;
        int64_t written = 0;
        int64_t blocks = 0;
        for (;;)
        {
            int32 n = 0;
            if (!inputEnded)
            {
                int64_t got = std::clamp<int64_t> (input.read (in.data(), block), 0, block);
                inputEnded = got < block;
                n = static_cast<int32> (got);
                std::fill (in.begin() + static_cast<std::ptrdiff_t> (got * input.channels),
                           in.end(), 0.f);
            }
            if (inputEnded)
            {
                auto silence = static_cast<int32> (std::min<int64_t> (block - n, tailLeft));
                tailLeft -= silence;
                n += silence;
            }
            if (n == 0)
                break;
            for (int32 c = 0; c < input.channels; ++c)
                for (int32 s = 0; s < n; ++s)
                    session.in (c)[s] = in[static_cast<size_t> (s) * input.channels + c];
            if (side)
                fill (*side, sideIn, n, session, true);
            if (session.run (n) != kResultOk)
            {
                error = "the plug-in failed to process a block";
                return false;
            }
            // Output sample k answers input sample k - latency.
            int32 from = static_cast<int32> (std::clamp<int64_t> (latency - processed, 0, n));
            int32 count = n - from;
            for (int32 s = 0; s < count; ++s)
                for (int32 c = 0; c < input.channels; ++c)
                    out[static_cast<size_t> (s) * input.channels + c] = session.out (c)[from + s];
            if (count > 0 && sf_writef_float (output, out.data(), count) != count)
            {
                error = std::string ("cannot write the output: ") + sf_strerror (output);
                return false;
            }
            written += count;
            processed += n;
            // The share of the length the header gave, in floating point: a corrupt length
            // neither overflows nor makes the bar run past its end.
            if (showProgress && ++blocks % 32 == 0)
                options.progress (std::min (
                    1.0, static_cast<double> (processed) /
                             (static_cast<double> (input.frames) + static_cast<double> (latency))));
        }
        if (showProgress)
            options.progress (1.0);
        session.stop();
        result.frames = written;
        result.channels = input.channels;
        result.sampleRate = input.sampleRate;
        result.latency = latency;
        return true;
    }

private:
    // Reads n frames of a source into the session's channel buffers, silence past its end.
    void fill (Source& source, std::vector<float>& scratch, int32 n, ProcessSession& session,
               bool sideChain)
    {
        int64_t got = source.read (scratch.data(), n);
        for (int32 c = 0; c < source.channels; ++c)
        {
            float* to = sideChain ? session.side (c) : session.in (c);
            for (int32 s = 0; s < n; ++s)
                to[s] = s < got ? scratch[static_cast<size_t> (s) * source.channels + c] : 0.f;
        }
    }

    const RenderOptions& options;
    Source& input;
    Source* side;
};

// The temporary file of the render under way, for the signal handler: a fixed buffer, written
// only while no file is registered.
char partialPath[4096];
volatile std::sig_atomic_t partialRegistered = 0;

void onEndingSignal (int signal)
{
    if (partialRegistered)
        ::unlink (partialPath);
    std::signal (signal, SIG_DFL);
    std::raise (signal);
}

// Registers the temporary file while it exists; paths too long for the buffer go unregistered.
class PartialFile
{
public:
    explicit PartialFile (const std::string& path)
    {
        if (path.size() < sizeof (partialPath))
        {
            std::memcpy (partialPath, path.c_str(), path.size() + 1);
            partialRegistered = 1;
        }
    }
    ~PartialFile() { partialRegistered = 0; }
    PartialFile (const PartialFile&) = delete;
    PartialFile& operator= (const PartialFile&) = delete;
};

std::string defaultOutput (const std::string& input)
{
    fs::path path (input);
    return (path.parent_path() / (path.stem().string() + "-gated" + path.extension().string()))
        .string();
}

} // namespace

void removePartialFileOnSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = onEndingSignal;
    sigemptyset (&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction (signal, &action, nullptr);
}

std::vector<float> demoLoop (int32_t& channels, double& sampleRate)
{
    channels = 2;
    sampleRate = 48000.0;
    const double rate = sampleRate;
    const int64_t beat = static_cast<int64_t> (rate * 0.5); // 120 beats a minute
    const int64_t frames = beat * 16;                       // four bars of 4/4, 8 seconds
    std::vector<float> samples (static_cast<size_t> (frames) * channels, 0.f);
    std::mt19937 random (20240611u);
    std::uniform_real_distribution<float> noise (-1.f, 1.f);
    auto add = [&] (int64_t at, int32 c, float value)
    {
        if (at >= 0 && at < frames)
            samples[static_cast<size_t> (at) * channels + c] += value;
    };
    for (int64_t start = 0; start < frames; start += beat)
    {
        bool kick = (start / beat) % 2 == 0;
        // Kick on one and three: a falling sine; snare on two and four: a tone and noise.
        double phase = 0.0;
        for (int64_t k = 0; k < static_cast<int64_t> (rate * 0.3); ++k)
        {
            double t = k / rate;
            float v = 0.f;
            if (kick)
            {
                phase += 2.0 * M_PI * (45.0 + 75.0 * std::exp (-t * 30.0)) / rate;
                v = static_cast<float> (0.8 * std::exp (-t * 14.0) * std::sin (phase));
            }
            else
                v = static_cast<float> (
                    std::exp (-t * 22.0) *
                    (0.3 * std::sin (2.0 * M_PI * 185.0 * t) + 0.35 * noise (random)));
            add (start + k, 0, v);
            add (start + k, 1, v * (kick ? 1.f : 0.8f));
        }
        // Closed hi-hat on every eighth, a little to the right.
        for (int64_t eighth : {start, start + beat / 2})
        {
            float last = 0.f;
            for (int64_t k = 0; k < static_cast<int64_t> (rate * 0.04); ++k)
            {
                float white = noise (random);
                float high = white - last; // a first difference: the top of the spectrum
                last = white;
                auto v = static_cast<float> (0.12 * std::exp (-k / rate * 90.0) * high);
                add (eighth + k, 0, 0.7f * v);
                add (eighth + k, 1, v);
            }
        }
    }
    // The noise floor the gate is there to remove: hiss at about -50 dBFS.
    for (float& s : samples)
        s += 0.003f * noise (random);
    return samples;
}

bool writeWav (const std::string& path, const std::vector<float>& interleaved, int32_t channels,
               double sampleRate, std::string& error)
{
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = static_cast<int> (sampleRate);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SndFile file (sf_open (path.c_str(), SFM_WRITE, &info));
    if (!file)
    {
        error = "cannot write '" + path + "': " + sf_strerror (nullptr);
        return false;
    }
    auto frames = static_cast<sf_count_t> (interleaved.size() / static_cast<size_t> (channels));
    if (sf_writef_float (file.get(), interleaved.data(), frames) != frames)
    {
        error = "cannot write '" + path + "': " + sf_strerror (file.get());
        return false;
    }
    return true;
}

bool render (const RenderOptions& options, RenderResult& result, std::string& error)
{
    if (options.blockSize < 1 || options.blockSize > 65536)
    {
        error = "the block size must be between 1 and 65536";
        return false;
    }
    if (!std::isfinite (options.tempo) || options.tempo < 1.0 || options.tempo > 999.0)
    {
        error = "the tempo must be between 1 and 999 beats a minute";
        return false;
    }

    std::unique_ptr<Source> input;
    if (options.input.empty())
    {
        auto demo = std::make_unique<MemorySource>();
        demo->samples = demoLoop (demo->channels, demo->sampleRate);
        demo->frames = static_cast<int64_t> (demo->samples.size()) / demo->channels;
        input = std::move (demo);
    }
    else
    {
        auto file = std::make_unique<FileSource>();
        if (!file->open (options.input, "input", error))
            return false;
        input = std::move (file);
    }
    std::unique_ptr<FileSource> side;
    if (!options.sideChain.empty())
    {
        side = std::make_unique<FileSource>();
        if (!side->open (options.sideChain, "side-chain", error))
            return false;
        if (side->sampleRate != input->sampleRate)
        {
            error = "the side chain runs at " +
                    std::to_string (static_cast<int> (side->sampleRate)) + " Hz, the input at " +
                    std::to_string (static_cast<int> (input->sampleRate)) + " Hz";
            return false;
        }
    }

    std::string outputPath =
        options.output.empty() ? defaultOutput (options.input) : options.output;
    std::error_code failed;
    if (!options.input.empty() &&
        fs::weakly_canonical (outputPath, failed) == fs::weakly_canonical (options.input, failed))
    {
        error = "the output would overwrite the input";
        return false;
    }
    int format = 0;
    if (!outputFormat (outputPath, *input, format, error))
        return false;

    // Written under a temporary name beside the output, renamed once complete.
    std::string temporary = outputPath + ".partial";
#if !defined(_WIN32)
    temporary += '-';
    temporary += std::to_string (getpid());
#endif
    SF_INFO info{};
    info.channels = input->channels;
    info.samplerate = static_cast<int> (input->sampleRate);
    info.format = format;
    PartialFile registered (temporary);
    SNDFILE* output = sf_open (temporary.c_str(), SFM_WRITE, &info);
    if (!output)
    {
        error = "cannot write '" + outputPath + "': " + sf_strerror (nullptr);
        return false;
    }
    if ((format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT &&
        (format & SF_FORMAT_SUBMASK) != SF_FORMAT_DOUBLE)
        sf_command (output, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    Renderer renderer (options, *input, side.get());
    bool ok = renderer.run (output, result, error);
    if (sf_close (output) != 0 && ok)
    {
        error = "cannot finish '" + outputPath + "'";
        ok = false;
    }
    if (ok)
    {
        fs::rename (temporary, outputPath, failed);
        if (failed)
        {
            error = "cannot write '" + outputPath + "': " + failed.message();
            ok = false;
        }
    }
    if (!ok)
        fs::remove (temporary, failed);
    result.output = ok ? outputPath : std::string();
    return ok;
}

} // namespace TestHost

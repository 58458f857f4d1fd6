// The render command: files read and written with libsndfile, the plug-in driven through the
// test host as Render.h describes.
#include "Render.h"

#include "RenderParams.h"
#include "TestHost.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <system_error>
#include <unistd.h>

namespace TestHost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

namespace fs = std::filesystem;

// Deleter that lets SndFile close its file with sf_close when it goes out of scope.
struct SndFileCloser
{
    void operator() (SNDFILE* file) const { sf_close (file); }
};
using SndFile = std::unique_ptr<SNDFILE, SndFileCloser>;

// The length in frames that a WAV or AIFF header gives, 0 when it gives none or the file is of
// another kind. libsndfile answers the length of the audio that is there instead, so a
// truncated file would otherwise go unnoticed.
int64_t framesInHeader (const std::string& path, int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    const bool wav = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
    const bool aiff = major == SF_FORMAT_AIFF;
    if (!wav && !aiff)
        return 0;
    std::ifstream file (path, std::ios::binary);
    unsigned char head[12] = {};
    if (!file.read (reinterpret_cast<char*> (head), sizeof head))
        return 0;
    // Reads an unsigned integer of the given width, little-endian for WAV and big-endian for AIFF.
    // For example, the WAV bytes 10 00 00 00 read as 16.
    auto number = [wav] (const unsigned char* b, int bytes)
    {
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= uint64_t (b[i]) << (wav ? 8 * i : 8 * (bytes - 1 - i));
        return value;
    };
    // A RIFF or FORM tag must open the file, or there is no header to read.
    if (std::memcmp (head, wav ? "RIFF" : "FORM", 4) != 0)
        return 0;
    uint64_t blockAlign = 0;
    // A header's chunks come before the audio; a few dozen at most.
    for (int chunk = 0; chunk < 64; ++chunk)
    {
        unsigned char id[8] = {};
        if (!file.read (reinterpret_cast<char*> (id), sizeof id))
            return 0;
        // A chunk header is a 4-byte tag followed by a 4-byte body size.
        const uint64_t size = number (id + 4, 4);
        unsigned char body[14] = {};
        // The position just past the chunk header, so the skip below is measured from there even
        // after part of the body was read.
        const auto start = file.tellg();
        // "fmt ": format, channels, rate, bytes a second, then the bytes of a frame.
        if (wav && std::memcmp (id, "fmt ", 4) == 0 && size >= 14 &&
            file.read (reinterpret_cast<char*> (body), 14))
            blockAlign = number (body + 12, 2);
        // The frame count is the data size divided by the frame's bytes. For example, 1,920,000
        // bytes with a block align of 8 (stereo float) make 240,000 frames. A data chunk with no
        // fmt chunk before it answers 0.
        if (wav && std::memcmp (id, "data", 4) == 0)
            // The largest size also stands for "unknown", as a stream writes it.
            return blockAlign > 0 && size != 0xFFFFFFFFu ? static_cast<int64_t> (size / blockAlign)
                                                         : 0;
        // "COMM": channels, then the frames.
        if (aiff && std::memcmp (id, "COMM", 4) == 0)
            return size >= 6 && file.read (reinterpret_cast<char*> (body), 6)
                       ? static_cast<int64_t> (number (body + 2, 4))
                       : 0;
        // Clears any fail state left by a short body read, so the seek can work.
        file.clear();
        // Chunk bodies are padded to an even length, so a size of 13 skips 14 bytes.
        file.seekg (start + static_cast<std::streamoff> (size + (size & 1)));
        if (!file)
            return 0;
    }
    // No data or COMM chunk within 64 chunks: the length counts as unknown.
    return 0;
}

// Where samples come from: a file or memory, interleaved float frames.
class Source
{
public:
    // A read is asked for whole frames, and the buffer must hold frames × channels floats.
    virtual ~Source() = default;
    // Fewer frames than asked at the end of the audio, or when reading fails.
    virtual int64_t read (float* interleaved, int64_t frames) = 0;
    // Why a read fell short before the end of the audio; empty when none did.
    virtual std::string failure() const { return {}; }
    int32_t channels{0};
    double sampleRate{0.0};
    int64_t frames{0}; // as the header gives it; 0 when it gives none
    // The default is what a memory source reports, and outputFormat takes the output's sample
    // format from it.
    int format{SF_FORMAT_WAV | SF_FORMAT_FLOAT};
};

class FileSource : public Source
{
public:
    // The path's kind is checked before sf_open, so a folder or a missing file gets its own
    // message. Only 1 or 2 channels and rates from kMinSampleRate to kMaxSampleRate are accepted.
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
        frames = std::max<int64_t> (info.frames, framesInHeader (path, info.format));
        format = info.format;
        return true;
    }

    int64_t read (float* interleaved, int64_t count) override
    {
        sf_count_t got = sf_readf_float (file.get(), interleaved, count);
        // Only the first failure is kept. A short read with no error is the end of the audio and
        // leaves reason empty.
        if (got < count && sf_error (file.get()) != SF_ERR_NO_ERROR && reason.empty())
        {
            reason = sf_strerror (file.get());
            // libsndfile's decoder texts start with a label of their own.
            if (reason.rfind ("Error : ", 0) == 0)
                reason.erase (0, 8);
            while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n'))
                reason.pop_back();
        }
        return got;
    }

    std::string failure() const override { return reason; }

private:
    SndFile file;
    std::string reason;
};

class MemorySource : public Source
{
public:
    // Copies up to count frames from position and answers 0 once at the end. frames must match
    // samples.size() / channels.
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

// The cast to unsigned char keeps tolower defined for bytes above 127.
std::string lower (std::string text)
{
    for (char& c : text)
        c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    return text;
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
    // Tries the input's own sample format first, then 24-bit PCM. For example, a float WAV written
    // as .flac fails the check for float and falls back to 24-bit PCM.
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
    // Neither format fits this container with these channels and this rate.
    error = "cannot write " + ext + " at " + std::to_string (static_cast<int> (source.sampleRate)) +
            " Hz";
    return false;
}

// Each setting as a parameter change: the controller's parameters find the title, its own text
// conversion reads the value, checked against what the parameter takes.
bool applySettings (PlugProvider& plug, ProcessSession& session, const RenderOptions& options,
                    std::string& error)
{
    IEditController* controller = plug.controller();
    // With no settings there is nothing to read, so a plug-in without a controller still renders.
    if (options.settings.empty())
        return true;
    if (!controller)
    {
        error = "the plug-in has no controller to read settings with";
        return false;
    }
    const std::vector<RenderParam> params = readRenderParams (*controller);
    for (const auto& [title, text] : options.settings)
    {
        // Stops at the first setting that fails; the whole render then fails, though the settings
        // before it are already queued.
        const RenderParam* param = findRenderParam (params, title, error);
        if (!param)
            return false;
        if (param->readOnly)
        {
            error = "\"" + param->title + "\" is read-only";
            return false;
        }
        double normalized = 0.0;
        if (!readRenderSetting (*controller, *param, text, normalized, error))
            return false;
        // Queued at offset 0, so the changes reach the plug-in with the first preroll block and
        // are cleared after it.
        session.inputChanges().add (param->id, 0, normalized);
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

    // Loads the module, starts a session, prerolls, then streams blocks through the plug-in into
    // output. The first latency frames of output are dropped, and latency frames more are
    // processed after the input ends, so output lines up with input.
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
        // The output has as many channels as the input; a side chain, when there is one, is the
        // second input bus.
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
        // Time starts at minus the preroll, so the first input frame falls on project time 0. For
        // example, a preroll of 24000 frames at 48000 Hz and 120 beats a minute starts at -24000 /
        // 48000 × 120 / 60 = -1 quarter note.
        auto preroll = static_cast<int64_t> (std::ceil (kPrerollSeconds * input.sampleRate));
        context.projectTimeSamples = -preroll;
        context.projectTimeMusic = -preroll / input.sampleRate * options.tempo / 60.0;
        if (!applySettings (plug, session, options, error))
            return false;

        // The preroll blocks run on the session's buffers, which are still zero from the session's
        // construction.
        for (int64_t done = 0; done < preroll; done += block)
            session.run (static_cast<int32> (std::min<int64_t> (block, preroll - done)));
        // Read after the preroll, so it is the latency after the settings took effect.
        uint32 latency = plug.processor()->getLatencySamples();

        std::vector<float> in (static_cast<size_t> (block) * input.channels);
        std::vector<float> sideIn (side ? static_cast<size_t> (block) * side->channels : 0);
        std::vector<float> out (static_cast<size_t> (block) * input.channels);
        // The input runs until its first short read, whatever length its header gave; then as
        // many samples of silence as the latency.
        bool inputEnded = false;
        int64_t inputRead = 0;
        int64_t sideRead = 0;
        bool sideEnded = false;
        // Frames still to process after the input has ended.
        int64_t tailLeft = latency;
        // The bar shows only for inputs over 10 seconds long, and with a header length under 2^50
        // frames.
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
                // Clamped so a negative count or an overlong count cannot index past the buffer.
                int64_t got = std::clamp<int64_t> (input.read (in.data(), block), 0, block);
                inputEnded = got < block;
                inputRead += got;
                n = static_cast<int32> (got);
                // Zeroes the part of the buffer past the frames read, so a short last block
                // carries no stale samples.
                std::fill (in.begin() + static_cast<std::ptrdiff_t> (got * input.channels),
                           in.end(), 0.f);
            }
            if (inputEnded)
            {
                // After the input ends, the rest of the block is topped up from tailLeft. For
                // example, with a block of 512, a last read of 100 and a latency of 1000, this
                // block runs 512 frames and leaves 588; the next runs 512 and leaves 76; the one
                // after runs 76; then n is 0 and the loop ends.
                auto silence = static_cast<int32> (std::min<int64_t> (block - n, tailLeft));
                tailLeft -= silence;
                n += silence;
            }
            if (n == 0)
                break;
            // Splits the interleaved frames into the session's per-channel buffers.
            for (int32 c = 0; c < input.channels; ++c)
                for (int32 s = 0; s < n; ++s)
                    session.in (c)[s] = in[static_cast<size_t> (s) * input.channels + c];
            if (side)
            {
                // Once the side chain has fallen short it is not read again; fill still zeroes the
                // buffers for the block.
                int64_t got = sideEnded ? 0 : fill (*side, sideIn, n, session);
                sideEnded = sideEnded || got < n;
                sideRead += got;
            }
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
        // Warnings come after the run, once the frames read are known.
        warnOfShortReads (input, options.input, "input", inputRead, result.warnings);
        if (side)
        {
            if (sideEnded)
                warnOfShortReads (*side, options.sideChain, "side chain", sideRead,
                                  result.warnings);
            if (sideRead < inputRead)
                result.warnings.push_back ("the side chain '" + options.sideChain +
                                           "' ended after " + seconds (sideRead, side->sampleRate) +
                                           " of the input's " +
                                           seconds (inputRead, input.sampleRate) +
                                           "; the gate heard silence from there on");
        }
        // The tail adds latency frames and the first latency frames are dropped, so written comes
        // out equal to the frames read from the input.
        result.frames = written;
        result.channels = input.channels;
        result.sampleRate = input.sampleRate;
        result.latency = latency;
        return true;
    }

private:
    // Reads n frames of the side chain into the session's side buffers, silence past its end;
    // answers the frames read.
    int64_t fill (Source& source, std::vector<float>& scratch, int32 n, ProcessSession& session)
    {
        // Clamped like the input's reads; frames past got are written as zeros on each channel.
        int64_t got = std::clamp<int64_t> (source.read (scratch.data(), n), 0, n);
        for (int32 c = 0; c < source.channels; ++c)
        {
            float* to = session.side (c);
            for (int32 s = 0; s < n; ++s)
                to[s] = s < got ? scratch[static_cast<size_t> (s) * source.channels + c] : 0.f;
        }
        return got;
    }

    // For example, 96000 frames at 48000 Hz give "2.00 s".
    static std::string seconds (int64_t frames, double rate)
    {
        char text[48];
        std::snprintf (text, sizeof text, "%.2f s", static_cast<double> (frames) / rate);
        return text;
    }

    // A file that ended before the length its header gives, or whose reading failed.
    static void warnOfShortReads (const Source& source, const std::string& path, const char* what,
                                  int64_t read, std::vector<std::string>& warnings)
    {
        // An empty path is the built-in demo, which gets no warnings.
        if (path.empty())
            return;
        const std::string consequence =
            std::string (what) == "input" ? "; the output holds what was read" : "";
        std::string announced =
            source.frames > 0
                ? " of the " + seconds (source.frames, source.sampleRate) + " its header gives"
                : std::string();
        // A read failure is reported in place of the shorter "ended after" message.
        if (!source.failure().empty())
            warnings.push_back (std::string ("reading the ") + what + " '" + path +
                                "' failed after " + seconds (read, source.sampleRate) + announced +
                                " (" + source.failure() + ")" + consequence);
        else if (read < source.frames)
            warnings.push_back (std::string ("the ") + what + " '" + path + "' ended after " +
                                seconds (read, source.sampleRate) + announced + consequence);
    }

    const RenderOptions& options;
    Source& input;
    Source* side;
};

// The temporary file of the render under way, for the signal handler: a fixed buffer, written
// only while no file is registered.
char partialPath[4096];
// A sig_atomic_t, so the handler sees a value that ordinary code wrote whole.
volatile std::sig_atomic_t partialRegistered = 0;

// Deletes the registered file, then restores the default action and raises the signal again, so
// the process still ends the way that signal ends it.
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
    // The copy takes the terminating zero, and only a path shorter than the buffer fits.
    explicit PartialFile (const std::string& path)
    {
        if (path.size() < sizeof (partialPath))
        {
            std::memcpy (partialPath, path.c_str(), path.size() + 1);
            partialRegistered = 1;
        }
    }
    // Unregisters on destruction, so a later signal leaves the path alone.
    ~PartialFile() { partialRegistered = 0; }
    PartialFile (const PartialFile&) = delete;
    PartialFile& operator= (const PartialFile&) = delete;
};

// For example, "song.wav" gives "song-gated.wav" in the same folder.
std::string defaultOutput (const std::string& input)
{
    fs::path path (input);
    return (path.parent_path() / (path.stem().string() + "-gated" + path.extension().string()))
        .string();
}

} // namespace

// The same handler covers SIGINT, SIGTERM and SIGHUP, with an empty mask and no flags.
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

// An 8-second stereo drum loop at 48 kHz from a fixed seed, so every call gives the same samples:
// 24000 frames to a beat, 16 beats, 384000 frames.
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
        // Drops writes that fall outside the loop.
        if (at >= 0 && at < frames)
            samples[static_cast<size_t> (at) * channels + c] += value;
    };
    for (int64_t start = 0; start < frames; start += beat)
    {
        // Even beats carry the kick and odd beats the snare.
        bool kick = (start / beat) % 2 == 0;
        // Kick on one and three: a falling sine; snare on two and four: a tone and noise.
        double phase = 0.0;
        // Each hit lasts 0.3 s, 14400 frames, inside a beat of 24000.
        for (int64_t k = 0; k < static_cast<int64_t> (rate * 0.3); ++k)
        {
            double t = k / rate;
            float v = 0.f;
            if (kick)
            {
                // The kick's frequency falls from 120 Hz at t = 0 toward 45 Hz, and its phase is
                // accumulated so the sweep stays continuous.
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
            // Each hat lasts 0.04 s, 1920 frames.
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

// Always writes 32-bit float WAV at the given rate and channel count.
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
    // The frame count is the sample count over the channels; a trailing partial frame is dropped.
    auto frames = static_cast<sf_count_t> (interleaved.size() / static_cast<size_t> (channels));
    if (sf_writef_float (file.get(), interleaved.data(), frames) != frames)
    {
        error = "cannot write '" + path + "': " + sf_strerror (file.get());
        return false;
    }
    return true;
}

// Checks the options, opens the input (or builds the demo) and the side chain, and picks the
// output's format. It then renders into a temporary file and renames it onto the output only when
// everything succeeded.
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
        // The side chain's rate must match the input's, but its channel count may differ.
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
    // A trailing slash counts as a folder even when no such folder exists.
    if (fs::is_directory (outputPath, failed) || (!outputPath.empty() && outputPath.back() == '/'))
    {
        error = "the output '" + outputPath +
                "' is a folder; name a file in it, ending in .wav, .flac or .aiff";
        return false;
    }
    // Both paths are made canonical, so two spellings of the same file still compare equal.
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
    // The process id goes into the name. For example, "out.wav" becomes "out.wav.partial-1234".
    temporary += '-';
    temporary += std::to_string (getpid());
    SF_INFO info{};
    info.channels = input->channels;
    info.samplerate = static_cast<int> (input->sampleRate);
    info.format = format;
    // Registered before sf_open, so a signal during the whole write removes the file.
    PartialFile registered (temporary);
    SNDFILE* output = sf_open (temporary.c_str(), SFM_WRITE, &info);
    if (!output)
    {
        error = "cannot write '" + outputPath + "': " + sf_strerror (nullptr);
        return false;
    }
    // For integer formats, libsndfile is told to clip floats past full scale instead of letting
    // them wrap around.
    if ((format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT &&
        (format & SF_FORMAT_SUBMASK) != SF_FORMAT_DOUBLE)
        sf_command (output, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    Renderer renderer (options, *input, side.get());
    bool ok = renderer.run (output, result, error);
    // A close error is reported only when the render succeeded, so an earlier error stays the one
    // shown.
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
    // The temporary file is removed on any failure, including a failed rename.
    if (!ok)
        fs::remove (temporary, failed);
    // The output path is left empty when the render failed.
    result.output = ok ? outputPath : std::string();
    return ok;
}

} // namespace TestHost

// The render and params commands: options, the progress bar on a terminal, warnings, and the
// parameters listed from the loaded bundle.
#include "RenderCommand.h"

#include "Render.h"
#include "RenderParams.h"
#include "TestHost.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace TestHost
{

namespace
{

// The most redraws of the progress bar in a second: more only cost the terminal.
constexpr int kRedrawsPerSecond = 10;

int usageError (const std::string& problem)
{
    std::fprintf (stderr, "klarvine-host: %s (klarvine-host --help shows the usage)\n",
                  problem.c_str());
    return 2;
}

// The whole text as a decimal number, in any locale.
bool number (const char* text, double& value)
{
    const char* end = text + std::strlen (text);
    const char* from = *text == '+' ? text + 1 : text;
    double read = 0.0;
    auto result = std::from_chars (from, end, read);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite (read))
        return false;
    value = read;
    return true;
}

// The terminal's width in columns, 0 when it gives none.
int terminalColumns()
{
    winsize size{};
    return ioctl (STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// "[####    ]  42%" within the terminal's width (asked again each time, as it may change), the
// share alone on a very narrow one; a line of its own at the end. Redrawn at most
// kRedrawsPerSecond times a second, and only when it shows something new; the end always.
void showProgress (double done)
{
    using Clock = std::chrono::steady_clock;
    static Clock::time_point lastDrawn;
    static bool drawn = false;
    static int lastPercent = -1, lastFilled = -1, lastColumns = -1;
    const auto now = Clock::now();
    const bool finished = done >= 1.0;
    if (drawn && !finished &&
        now - lastDrawn < std::chrono::milliseconds (1000 / kRedrawsPerSecond))
        return;

    constexpr int kMostCells = 40;
    constexpr int kFrame = 7; // "[", "]" and " 100%"
    int columns = terminalColumns();
    // One column short of the width: a character in the last column makes some terminals wrap.
    int cells = std::min (kMostCells, (columns > 0 ? columns : 80) - 1 - kFrame);
    int percent = static_cast<int> (done * 100.0);
    int filled = cells >= 1 ? static_cast<int> (done * cells) : 0;
    if (!finished && percent == lastPercent && filled == lastFilled && columns == lastColumns)
        return;
    if (cells >= 1)
        std::fprintf (stderr, "\r[%.*s%*s] %3d%%", filled,
                      "########################################", cells - filled, "", percent);
    else if (columns >= 5)
        std::fprintf (stderr, "\r%3d%%", percent);
    else
        return;
    drawn = true;
    lastDrawn = now;
    lastPercent = percent;
    lastFilled = filled;
    lastColumns = columns;
    if (finished)
        std::fputc ('\n', stderr);
    std::fflush (stderr);
}

} // namespace

int renderCommand (int argc, char** argv, const char* usage)
{
    RenderOptions options;
    options.bundle = KLARVINE_BUNDLE_DIR;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i)
    {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            std::fputs (usage, stdout);
            return 0;
        }
        bool hasValue = i + 1 < argc;
        if (arg == "--set" || arg == "--sidechain" || arg == "--tempo" || arg == "--block" ||
            arg == "--bundle")
        {
            if (!hasValue)
                return usageError (arg + " needs a value");
            std::string value = argv[++i];
            double n = 0.0;
            if (arg == "--set")
            {
                size_t equals = value.find ('=');
                if (equals == std::string::npos || equals == 0)
                    return usageError ("--set takes \"Title=value\", not \"" + value + "\"");
                options.settings.emplace_back (value.substr (0, equals), value.substr (equals + 1));
            }
            else if (arg == "--sidechain")
                options.sideChain = value;
            else if (arg == "--bundle")
                options.bundle = value;
            else if (!number (value.c_str(), n))
                return usageError (arg + " takes a number, not \"" + value + "\"");
            else if (arg == "--tempo")
                options.tempo = n;
            else if (n != std::floor (n) || n < 1 || n > 65536)
                return usageError ("--block takes a whole number from 1 to 65536");
            else
                options.blockSize = static_cast<int> (n);
        }
        else if (arg.size() > 1 && arg[0] == '-')
            return usageError ("unknown option " + arg);
        else
            files.push_back (arg);
    }
    if (files.size() > 2)
        return usageError ("at most an input and an output file");
    bool demo = files.empty();
    std::string dry = std::string (KLARVINE_BUILD_DIR) + "/klarvine-demo-dry.wav";
    if (demo)
    {
        options.output = std::string (KLARVINE_BUILD_DIR) + "/klarvine-demo-gated.wav";
        int32_t channels = 0;
        double rate = 0.0;
        std::string error;
        std::vector<float> loop = demoLoop (channels, rate);
        if (!writeWav (dry, loop, channels, rate, error))
        {
            std::fprintf (stderr, "klarvine-host: %s\n", error.c_str());
            return 1;
        }
    }
    else
    {
        options.input = files[0];
        if (files.size() == 2)
            options.output = files[1];
    }

    // A progress bar, on a terminal only.
    if (isatty (STDERR_FILENO) != 0)
        options.progress = showProgress;
    // Ctrl+C or a SIGTERM mid-render leaves no half-written file.
    removePartialFileOnSignals();

    RenderResult result;
    std::string error;
    if (!render (options, result, error))
    {
        std::fprintf (stderr, "klarvine-host: %s\n", error.c_str());
        return 1;
    }
    if (demo)
        std::printf ("klarvine-host: rendered the demo loop gated with the defaults to %s "
                     "(the loop as it went in: %s)\n",
                     result.output.c_str(), dry.c_str());
    else
        std::printf ("klarvine-host: rendered %.2f s to %s\n",
                     static_cast<double> (result.frames) / result.sampleRate,
                     result.output.c_str());
    // After the line that names the output, so that a warning is the last thing shown.
    std::fflush (stdout);
    for (const auto& warning : result.warnings)
        std::fprintf (stderr, "klarvine-host: warning: %s\n", warning.c_str());
    return 0;
}

int paramsCommand (int argc, char** argv, const char* usage)
{
    std::string bundle = KLARVINE_BUNDLE_DIR;
    for (int i = 2; i < argc; ++i)
    {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            std::fputs (usage, stdout);
            return 0;
        }
        if (arg != "--bundle")
            return usageError ("params takes only --bundle PATH, not " + arg);
        if (i + 1 >= argc)
            return usageError ("--bundle needs a value");
        bundle = argv[++i];
    }
    std::string error;
    auto module = Module::load (bundle, error);
    if (!module)
    {
        std::fprintf (stderr, "klarvine-host: %s\n", error.c_str());
        return 1;
    }
    HostContext host;
    PlugProvider plug (*module, host);
    if (!plug.ok() || !plug.controller())
    {
        std::fprintf (stderr, "klarvine-host: the plug-in did not start: %s\n",
                      plug.error().c_str());
        return 1;
    }
    std::fputs (listRenderParams (readRenderParams (*plug.controller())).c_str(), stdout);
    return 0;
}

} // namespace TestHost

// The test host's command line: render audio through the plug-in, information on a bundle,
// and its conformance checks.
#include "ModuleChecks.h"
#include "TestHost.h"

#if defined(_WIN32)
#include "WindowHost.h"
#else
#include "Render.h"

#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

const char* kUsage =
    "usage: klarvine-host render [options] [input [output]]\n"
    "         with no input: the built-in demo, written into the build folder\n"
    "         --set \"Title=value\"  a parameter by its title, the value as the plug-in shows it\n"
    "         --sidechain FILE     drive the gate from this file (same sample rate)\n"
    "         --tempo BPM          host tempo, default 120\n"
    "         --block N            block size in samples, default 512\n"
    "         --bundle PATH        the .vst3 bundle, default the one built here\n"
    "       klarvine-host info <bundle>\n"
    "       klarvine-host check <bundle>\n"
#if defined(_WIN32)
    "       klarvine-host window <bundle>   the editor in a window, commands on standard input\n"
#endif
    ;

// The whole usage without a problem; one line with one.
int usage (const std::string& problem = {})
{
    if (problem.empty())
        std::fputs (kUsage, stderr);
    else
        std::fprintf (stderr, "klarvine-host: %s (klarvine-host --help shows the usage)\n",
                      problem.c_str());
    return 2;
}

int info (const std::string& bundle)
{
    std::string error;
    auto module = TestHost::Module::load (bundle, error);
    if (!module)
    {
        std::fprintf (stderr, "klarvine-host: %s\n", error.c_str());
        return 1;
    }
    Steinberg::PFactoryInfo factoryInfo;
    module->factory()->getFactoryInfo (&factoryInfo);
    std::printf ("module: %s\nvendor: %s\nurl: %s\nemail: %s\nflags: %d\n",
                 module->libraryPath().c_str(), factoryInfo.vendor, factoryInfo.url,
                 factoryInfo.email, factoryInfo.flags);
    for (const auto& entry : TestHost::listClasses (module->factory()))
        std::printf ("class: %s | %s | %s | flags %u | %s | %s\n", entry.info.name,
                     entry.info.category, entry.info.subCategories, entry.info.classFlags,
                     entry.info.version, entry.info.sdkVersion);
    return 0;
}

// Every conformance check; exit status 1 when any fails.
int check (const std::string& bundle)
{
    int failed = 0;
    for (const auto& entry : TestHost::moduleChecks())
    {
        auto failures = TestHost::runModuleCheck (entry, bundle);
        std::printf ("%s %s\n", failures.empty() ? "ok  " : "FAIL", entry.name);
        for (const auto& failure : failures)
            std::printf ("     %s\n", failure.c_str());
        failed += failures.empty() ? 0 : 1;
    }
    std::printf ("%d of %zu checks failed\n", failed, TestHost::moduleChecks().size());
    return failed == 0 ? 0 : 1;
}

#if !defined(_WIN32)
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
// share alone on a very narrow one; a line of its own at the end.
void showProgress (double done)
{
    constexpr int kMostCells = 40;
    constexpr int kFrame = 7; // "[", "]" and " 100%"
    int columns = terminalColumns();
    // One column short of the width: a character in the last column makes some terminals wrap.
    int cells = std::min (kMostCells, (columns > 0 ? columns : 80) - 1 - kFrame);
    int percent = static_cast<int> (done * 100.0);
    if (cells >= 1)
    {
        int filled = static_cast<int> (done * cells);
        std::fprintf (stderr, "\r[%.*s%*s] %3d%%", filled,
                      "########################################", cells - filled, "", percent);
    }
    else if (columns >= 5)
        std::fprintf (stderr, "\r%3d%%", percent);
    else
        return;
    if (done >= 1.0)
        std::fputc ('\n', stderr);
    std::fflush (stderr);
}

int render (int argc, char** argv)
{
    TestHost::RenderOptions options;
    options.bundle = KLARVINE_BUNDLE_DIR;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i)
    {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            std::fputs (kUsage, stdout);
            return 0;
        }
        bool hasValue = i + 1 < argc;
        if (arg == "--set" || arg == "--sidechain" || arg == "--tempo" || arg == "--block" ||
            arg == "--bundle")
        {
            if (!hasValue)
                return usage (arg + " needs a value");
            std::string value = argv[++i];
            double n = 0.0;
            if (arg == "--set")
            {
                size_t equals = value.find ('=');
                if (equals == std::string::npos || equals == 0)
                    return usage ("--set takes \"Title=value\", not \"" + value + "\"");
                options.settings.emplace_back (value.substr (0, equals), value.substr (equals + 1));
            }
            else if (arg == "--sidechain")
                options.sideChain = value;
            else if (arg == "--bundle")
                options.bundle = value;
            else if (!number (value.c_str(), n))
                return usage (arg + " takes a number, not \"" + value + "\"");
            else if (arg == "--tempo")
                options.tempo = n;
            else if (n != std::floor (n) || n < 1 || n > 65536)
                return usage ("--block takes a whole number from 1 to 65536");
            else
                options.blockSize = static_cast<int> (n);
        }
        else if (arg.size() > 1 && arg[0] == '-')
            return usage ("unknown option " + arg);
        else
            files.push_back (arg);
    }
    if (files.size() > 2)
        return usage ("at most an input and an output file");
    bool demo = files.empty();
    std::string dry = std::string (KLARVINE_BUILD_DIR) + "/klarvine-demo-dry.wav";
    if (demo)
    {
        options.output = std::string (KLARVINE_BUILD_DIR) + "/klarvine-demo-gated.wav";
        int32_t channels = 0;
        double rate = 0.0;
        std::string error;
        std::vector<float> loop = TestHost::demoLoop (channels, rate);
        if (!TestHost::writeWav (dry, loop, channels, rate, error))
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
    TestHost::removePartialFileOnSignals();

    TestHost::RenderResult result;
    std::string error;
    if (!TestHost::render (options, result, error))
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
    return 0;
}
#endif

} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage();
    std::string command = argv[1];
    if (command == "--help" || command == "-h")
    {
        std::fputs (kUsage, stdout);
        return 0;
    }
#if !defined(_WIN32)
    if (command == "render")
        return render (argc, argv);
#endif
    if (command == "info" && argc == 3)
        return info (argv[2]);
    if (command == "check" && argc == 3)
        return check (argv[2]);
#if defined(_WIN32)
    if (command == "window" && argc == 3)
        return TestHost::runWindowHost (argv[2]);
#endif
    return usage ("unknown command \"" + command + "\" or wrong arguments");
}

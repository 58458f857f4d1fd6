// The test host's command line: render audio through the plug-in and list what its settings
// take, information on a bundle, and its conformance checks.
#include "ModuleChecks.h"
#include "TestHost.h"

#if defined(_WIN32)
#include "WindowHost.h"
#else
#include "RenderCommand.h"
#endif

#include <cstdio>
#include <string>

namespace
{

// Adjacent string literals join into one text, and the preprocessor picks its lines: render,
// params and info off Windows; info, check and window on Windows; check everywhere.
const char* kUsage =
#if !defined(_WIN32)
    "usage: klarvine-host render [options] [input [output]]\n"
    "         with no input: the built-in demo, written into the build folder\n"
    "         --set \"Title=value\"  a parameter by its title, the value as the plug-in shows it\n"
    "                              (klarvine-host params lists the titles and their values)\n"
    "         --sidechain FILE     drive the gate from this file (same sample rate)\n"
    "         --tempo BPM          host tempo, default 120\n"
    "         --block N            block size in samples, default 512\n"
    "         --bundle PATH        the .vst3 bundle, default the one built here\n"
    "       klarvine-host params [--bundle PATH]   every parameter --set takes, a line each\n"
    "       klarvine-host info <bundle>\n"
#else
    "usage: klarvine-host info <bundle>\n"
#endif
    "       klarvine-host check <bundle>\n"
#if defined(_WIN32)
    "       klarvine-host window <bundle>   the editor in a window, commands on standard input\n"
#endif
    ;

// The whole usage without a problem; one line with one.
int usage (const std::string& problem = {})
{
    // An empty problem prints the whole usage; either way the status is 2, which sets usage
    // mistakes apart from the status 1 of a bundle that cannot be used.
    if (problem.empty())
        std::fputs (kUsage, stderr);
    else
        std::fprintf (stderr, "klarvine-host: %s (klarvine-host --help shows the usage)\n",
                      problem.c_str());
    return 2;
}

// Prints the factory's vendor information and then one line per class the factory lists.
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
    // Each check is run against the bundle path; its failures follow its line indented, and failed
    // counts the checks with at least one failure.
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

} // namespace

int main (int argc, char** argv)
{
    // With no command, the whole usage goes to standard error with status 2.
    if (argc < 2)
        return usage();
    std::string command = argv[1];
    if (command == "--help" || command == "-h")
    {
        // Asked for, the usage goes to standard output with status 0, unlike on a mistake.
        std::fputs (kUsage, stdout);
        return 0;
    }
#if !defined(_WIN32)
    // render and params take the whole argument list and the usage text, and read their own
    // options.
    if (command == "render")
        return TestHost::renderCommand (argc, argv, kUsage);
    if (command == "params")
        return TestHost::paramsCommand (argc, argv, kUsage);
#endif
    // info, check and window take exactly one argument; any other count falls through to the
    // unknown-command message.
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

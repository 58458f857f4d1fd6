// The test host's command line: information on a bundle, and its conformance checks.
#include "ModuleChecks.h"
#include "TestHost.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage ()
{
    std::fprintf (stderr, "usage: klarvine-host info <bundle>\n"
                          "       klarvine-host check <bundle>\n");
    return 2;
}

int info (const std::string& bundle)
{
    std::string error;
    auto module = TestHost::Module::load (bundle, error);
    if (!module)
    {
        std::fprintf (stderr, "klarvine-host: %s\n", error.c_str ());
        return 1;
    }
    Steinberg::PFactoryInfo factoryInfo;
    module->factory ()->getFactoryInfo (&factoryInfo);
    std::printf ("module: %s\nvendor: %s\nurl: %s\nemail: %s\nflags: %d\n",
                 module->libraryPath ().c_str (), factoryInfo.vendor, factoryInfo.url,
                 factoryInfo.email, factoryInfo.flags);
    for (const auto& entry : TestHost::listClasses (module->factory ()))
        std::printf ("class: %s | %s | %s | flags %u | %s | %s\n", entry.info.name,
                     entry.info.category, entry.info.subCategories, entry.info.classFlags,
                     entry.info.version, entry.info.sdkVersion);
    return 0;
}

// Every conformance check; exit status 1 when any fails.
int check (const std::string& bundle)
{
    int failed = 0;
    for (const auto& entry : TestHost::moduleChecks ())
    {
        auto failures = TestHost::runModuleCheck (entry, bundle);
        std::printf ("%s %s\n", failures.empty () ? "ok  " : "FAIL", entry.name);
        for (const auto& failure : failures)
            std::printf ("     %s\n", failure.c_str ());
        failed += failures.empty () ? 0 : 1;
    }
    std::printf ("%d of %zu checks failed\n", failed, TestHost::moduleChecks ().size ());
    return failed == 0 ? 0 : 1;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage ();
    std::string command = argv[1];
    if (command == "info" && argc == 3)
        return info (argv[2]);
    if (command == "check" && argc == 3)
        return check (argv[2]);
    return usage ();
}

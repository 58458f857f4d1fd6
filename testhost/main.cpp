// The test host's command line: information on a bundle, and its conformance checks.
#include "TestHost.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage ()
{
    std::fprintf (stderr, "usage: klarvine-host info <bundle>\n");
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

} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage ();
    std::string command = argv[1];
    if (command == "info" && argc == 3)
        return info (argv[2]);
    return usage ();
}

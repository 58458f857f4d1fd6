// The module's conformance checks as the host sees it: factory and classes, component
// creation, component state, buses, sample sizes, context needs and latency. Each check loads
// the bundle afresh and reports what differs; the GoogleTest suite runs them on Linux and
// "klarvine-host check" runs the same on the Windows build under wine.
#pragma once

#include <string>
#include <vector>

namespace TestHost
{

struct ModuleCheck
{
    const char* name;
    void (*run) (const std::string& bundlePath, std::vector<std::string>& failures);
};

const std::vector<ModuleCheck>& moduleChecks();

// Runs one check; its failures, empty when it passed.
std::vector<std::string> runModuleCheck (const ModuleCheck& check, const std::string& bundlePath);

} // namespace TestHost

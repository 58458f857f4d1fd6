// The module's conformance checks, one test each, on the built bundle.
#include "ModuleChecks.h"

#include <gtest/gtest.h>

namespace TestHost
{
// Names the check in test output instead of its bytes.
void PrintTo (const ModuleCheck& check, std::ostream* out)
{
    *out << check.name;
}
} // namespace TestHost

namespace
{

class ModuleChecks : public ::testing::TestWithParam<TestHost::ModuleCheck>
{
};

TEST_P (ModuleChecks, Pass)
{
    for (const std::string& failure : TestHost::runModuleCheck (GetParam(), KLARVINE_BUNDLE))
        ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P (Bundle, ModuleChecks, ::testing::ValuesIn (TestHost::moduleChecks()),
                          [] (const auto& entry) { return std::string (entry.param.name); });

} // namespace

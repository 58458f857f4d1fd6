// A comma-decimal locale (German, de_DE) set for the whole process, as a host sets its user's
// locale with setlocale (LC_ALL, ""). Built at test time with localedef into a private folder
// (KLARVINE_TEST_LOCALE_DIR, shared by the test programs of one build tree), so the tests need
// no locale installed on the machine, only the locale sources of Debian's "locales" package.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace TestLocale
{

class CommaLocale
{
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    CommaLocale()
    {
        namespace fs = std::filesystem;
        const fs::path dir = KLARVINE_TEST_LOCALE_DIR;
        std::error_code failed;
        if (!fs::exists (dir / kName / "LC_NUMERIC", failed))
        {
            // Built aside and renamed into place, so that test programs running at the same
            // time never see half a locale.
            const fs::path aside = dir / (".build-" + std::to_string (::getpid()));
            fs::remove_all (aside, failed);
            fs::create_directories (aside, failed);
            const std::string command =
                "localedef -i de_DE -f UTF-8 '" + (aside / kName).string() + "' >/dev/null 2>&1";
            int status = std::system (command.c_str());
            if (!fs::exists (aside / kName / "LC_NUMERIC", failed))
                problem = "localedef failed (status " + std::to_string (status) +
                          "); is Debian's \"locales\" package installed?";
            else
                fs::rename (aside / kName, dir / kName, failed); // lost a race: the other's
            fs::remove_all (aside, failed);
        }
        if (problem.empty())
        {
            ::setenv ("LOCPATH", dir.c_str(), 1);
            if (!std::setlocale (LC_ALL, kName))
                problem = std::string ("setlocale refused ") + kName;
            else if (std::string (std::localeconv()->decimal_point) != ",")
                problem = "the locale's decimal point is not a comma";
        }
    }

    ~CommaLocale()
    {
        std::setlocale (LC_ALL, "C");
        ::unsetenv ("LOCPATH");
    }

    CommaLocale (const CommaLocale&) = delete;
    CommaLocale& operator= (const CommaLocale&) = delete;

    // Empty when the locale is in force.
    const std::string& error() const { return problem; }

private:
    std::string problem;
};

} // namespace TestLocale

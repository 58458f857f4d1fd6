// A platform layer for the program's tests: elevation, relaunch and browser are faked, the install
// runs the Windows batch-file road into a temporary root (the batch files are read, not started)
// and unpacks with the system's tar so the routine's own checks pass.
#pragma once

#include "InstallRoutine.h"
#include "InstallerTestHelpers.h"
#include "Platform.h"
#include "SystemRoutines.h"
#include "WindowsTexts.h"

#include <functional>
#include <stdexcept>

namespace InstallerTest
{

// Only one instance is meant to live at a time. The constructor publishes itself in the static
// current, and the static readBatch reaches the notes and lastStaging through it.
class FakePlatform : public Installer::Platform
{
public:
    struct Setup
    {
        // Each flag switches one faked outcome. The defaults give a run in which every step
        // succeeds.
        bool elevated = true;
        bool browserOpens = true;
        bool installFails = false;
        bool display = true; // false: the run has no display to open
        bool relaunchStarts = true;
    };
    using Note = std::function<void (const std::string&)>;

    FakePlatform (Setup s, fs::path r, Note n)
        : setup (s), root (std::move (r)), note (std::move (n))
    {
        current = this;
    }
    // This clears current even when a newer instance has since replaced it.
    ~FakePlatform() override { current = nullptr; }

    bool isElevated() override { return setup.elevated; }
    // Returns an empty string when relaunchStarts is set, and an error text otherwise.
    std::string relaunchElevated (const std::string& executable) override
    {
        note ("relaunch " + fs::path (executable).filename().string());
        return setup.relaunchStarts ? "" : "The fake did not start it.";
    }
    bool openBrowserAsUser (const std::string& url) override
    {
        note ("browser " + url);
        return setup.browserOpens;
    }

    std::string bundleFolder() const override { return (root / "Klarvine_2_DEMO.vst3").string(); }
    // "install" is noted before the throw, so a failing install still shows it. The thrown text is
    // what the wizard logs in FullTest ("Installation failed: the bundle folder is in use").
    void checkBeforeChanges() override
    {
        note ("install");
        if (setup.installFails)
            throw std::runtime_error ("the bundle folder is in use");
    }
    std::unique_ptr<Installer::InstallLock> lockTarget() override
    {
        return std::make_unique<Installer::InstallLock>();
    }
    void removeStaleFolders() noexcept override {}
    std::string createPrivateFolder() override { return makeFolder ("tmp_"); }
    std::string createStagingFolder() override
    {
        // Kept so that readBatch can rebuild the tar line it expects for the folder being
        // extracted into.
        lastStaging = makeFolder (Installer::kStagingPrefix);
        return lastStaging;
    }
    void removeFolder (const std::string& folder) noexcept override
    {
        std::error_code ignored;
        fs::remove_all (folder, ignored);
    }
    // This takes two steps. First the batch file is written and handed to readBatch, which reads
    // it and does not start it. Then the system's tar really extracts the archive, and a nonzero
    // exit throws.
    void unpackArchive (const std::string& privateFolder, const std::string& archive,
                        const std::string& folder) override
    {
        batches.run (privateFolder, Installer::tarLine (archive, folder), readBatch);
        if (Installer::RunElevated ({"tar", "-x", "-f", archive, "-C", folder}) != 0)
            throw std::runtime_error ("tar failed");
    }
    void writeUninstallScript (const std::string& staging) override
    {
        std::string text = Installer::uninstallBatText();
        Installer::WriteBytesToFile (staging + "/uninstall.bat", text.data(),
                                     int32_t (text.size()));
    }
    void swapIntoPlace (const std::string& staging) override
    {
        // The old bundle is removed first, because a rename onto an existing non-empty directory
        // fails.
        fs::remove_all (bundleFolder());
        fs::rename (staging, bundleFolder());
    }
    void registerUninstallEntry (const std::string& folder) override
    {
        batches.run (folder, Installer::registrationLine(), readBatch);
    }

private:
    // Notes which batch file would run and what kind of line it holds.
    static int readBatch (const std::vector<std::string>& arguments)
    {
        fs::path path = arguments.at (0);
        std::string text = readFile (path);
        // The archive is expected beside the batch file. Its line must equal tarLine for that
        // archive and lastStaging, or else registrationLine, which is noted with its byte count,
        // as in "REG 907".
        std::string archive = path.parent_path().string() + "/" + Installer::kArchiveFileName;
        std::string kind = text == Installer::tarLine (archive, current->lastStaging) ? "tar"
                           : text == Installer::registrationLine()
                               ? "REG " + std::to_string (text.size())
                               : "unexpected";
        current->note ("batch " + path.filename().string() + " " + kind);
        // Always returns 0, so every batch counts as succeeded.
        return 0;
    }

    std::string makeFolder (const std::string& prefix)
    {
        // mkdtemp replaces the six trailing X's in place, so the string then holds the name of the
        // folder it created.
        std::string pattern = (root / (prefix + "XXXXXX")).string();
        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("mkdtemp");
        return pattern;
    }

    // static inline gives the static readBatch one definition to reach, with no separate
    // out-of-class definition.
    static inline FakePlatform* current = nullptr;
    Setup setup;
    fs::path root;
    Note note;
    std::string lastStaging;
    Installer::BatchFiles batches;
};

} // namespace InstallerTest

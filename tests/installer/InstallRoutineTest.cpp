// Installs into a temporary root with the real Linux layer and the system's tar.
#include "InstallRoutine.h"
#include "BundleMembers.h"
#include "InstallerTestHelpers.h"
#include "PlatformLinux.h"
#include "SystemRoutines.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

using namespace Installer;
using namespace InstallerTest;

// A root whose name holds the characters that quoting must survive.
struct InstallRoot
{
    TempRoot root{"klarvine install 'it'%_"};
    fs::path vst3 = root.path / "lib" / "vst3";
    fs::path bundle = vst3 / "Klarvine_2_DEMO.vst3";
    fs::path temporary = root.path / "tmp";
    fs::path entries = root.path / "var" / "uninstall";
    fs::path victim = root.path / "victim";
    std::vector<char> archive;

    InstallRoot()
    {
        fs::create_directories (temporary);
        writeFile (victim / "keep.txt", "keep");
        TempRoot source;
        makeFixtureBundle (source.path / "b");
        archive = packUstar (loadBundle (listBundle (source.path / "b")));
    }
    LinuxFolders folders() const { return {vst3.string(), temporary.string(), entries.string()}; }
    void install (Platform& platform)
    {
        InstallBundle (platform, archive.data(), int32_t (archive.size()));
    }
};

std::set<std::string> treeOf (const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator (folder))
        names.insert (fs::relative (entry.path(), folder).string() +
                      (entry.is_directory() ? "/" : ""));
    return names;
}

// Runs with the widest umask, so only the install's own care keeps modes narrow.
class OpenUmask
{
public:
    OpenUmask() : old (::umask (0)) {}
    ~OpenUmask() { ::umask (old); }

private:
    mode_t old;
};

TEST (InstallRoutine, InstallsExactlyThePackedBundleWhateverWasThere)
{
    struct Case
    {
        const char* what;
        void (*before) (InstallRoot&);
        int installs;
    };
    const Case cases[] = {
        {"no VST 3 folder yet", [] (InstallRoot&) {}, 1},
        {"an old bundle with other files",
         [] (InstallRoot& r)
         {
             writeFile (r.bundle / "old.txt", "old");
             writeFile (r.bundle / "Contents" / "x86_64-linux" / "stale.so", "stale");
             writeFile (r.bundle / "Contents" / "Resources" / "editor.uidesc",
                        "older and longer than before");
         },
         1},
        {"a link in the bundle's place",
         [] (InstallRoot& r)
         {
             fs::create_directories (r.vst3);
             fs::create_directory_symlink (r.victim, r.bundle);
         },
         1},
        {"installed twice", [] (InstallRoot&) {}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        InstallRoot r;
        c.before (r);
        LinuxPlatform platform (r.folders());
        {
            OpenUmask umask;
            for (int i = 0; i < c.installs; ++i)
                ASSERT_NO_THROW (r.install (platform));
        }

        std::set<std::string> expected{"Contents/", "Contents/Resources/", "Contents/x86_64-linux/",
                                       "Contents/Resources/Snapshots/", "uninstall.sh"};
        for (const auto& [name, bytes] : fixtureFiles())
        {
            expected.insert (name);
            EXPECT_EQ (readFile (r.bundle / name), bytes) << name;
            EXPECT_EQ (modeOf (r.bundle / name), 0644u) << name;
        }
        ASSERT_FALSE (fs::is_symlink (r.bundle));
        EXPECT_EQ (treeOf (r.bundle), expected);
        EXPECT_EQ (modeOf (r.bundle), 0755u);
        for (const char* folder : {"Contents", "Contents/Resources", "Contents/x86_64-linux",
                                   "Contents/Resources/Snapshots"})
            EXPECT_EQ (modeOf (r.bundle / folder), 0755u) << folder;
        EXPECT_EQ (modeOf (r.bundle / "uninstall.sh"), 0755u);
        EXPECT_EQ (readFile (r.victim / "keep.txt"), "keep");
        EXPECT_TRUE (fs::is_empty (r.temporary)) << "the private folder is removed";

        fs::path entry = r.entries / kLinuxEntryName;
        EXPECT_EQ (modeOf (entry), 0644u);
        EXPECT_EQ (readFile (entry), "DisplayName=Brass Wick Klarvine DEMO 2.0\n"
                                     "InstallLocation=" +
                                         r.bundle.string() +
                                         "\n"
                                         "UninstallString=\"" +
                                         (r.bundle / "uninstall.sh").string() +
                                         "\"\n"
                                         "Publisher=Brass Wick\n"
                                         "DisplayVersion=\n");

        ASSERT_EQ (RunElevated ({(r.bundle / "uninstall.sh").string()}), 0);
        EXPECT_FALSE (fs::exists (fs::symlink_status (r.bundle)));
        EXPECT_FALSE (fs::exists (fs::symlink_status (entry)));
        EXPECT_TRUE (fs::is_directory (r.vst3));
    }
}

// Plants a link where the archive file is about to be written.
class PlantingPlatform : public LinuxPlatform
{
public:
    PlantingPlatform (LinuxFolders where, fs::path linkTarget)
        : LinuxPlatform (std::move (where)), target (std::move (linkTarget))
    {
    }
    std::string createPrivateFolder() override
    {
        std::string folder = LinuxPlatform::createPrivateFolder();
        fs::create_symlink (target, fs::path (folder) / kArchiveFileName);
        return folder;
    }

private:
    fs::path target;
};

// Runs the install with PATH pointing at one folder of ours only.
class OnlyPath
{
public:
    explicit OnlyPath (const fs::path& folder) : old (std::getenv ("PATH"))
    {
        ::setenv ("PATH", folder.c_str(), 1);
    }
    ~OnlyPath() { ::setenv ("PATH", old.c_str(), 1); }

private:
    std::string old;
};

TEST (InstallRoutine, FailuresAreReportedAndLeaveNoTemporaryFiles)
{
    struct Case
    {
        const char* what;
        void (*run) (InstallRoot&);
    };
    const Case cases[] = {
        {"a damaged archive",
         [] (InstallRoot& r)
         {
             r.archive[512 + 148] ^= 1;
             LinuxPlatform platform (r.folders());
             r.install (platform);
         }},
        {"a file where the VST 3 folder belongs",
         [] (InstallRoot& r)
         {
             writeFile (r.vst3, "not a folder");
             LinuxPlatform platform (r.folders());
             r.install (platform);
         }},
        {"tar missing from the path",
         [] (InstallRoot& r)
         {
             OnlyPath path (r.root.path / "empty");
             LinuxPlatform platform (r.folders());
             r.install (platform);
         }},
        {"a tar that unpacks nothing and says it did",
         [] (InstallRoot& r)
         {
             writeFile (r.root.path / "bin" / "tar", "#!/bin/sh\nexit 0\n");
             fs::permissions (r.root.path / "bin" / "tar", fs::perms (0755));
             OnlyPath path (r.root.path / "bin");
             LinuxPlatform platform (r.folders());
             r.install (platform);
         }},
        {"a link planted in the temporary folder",
         [] (InstallRoot& r)
         {
             PlantingPlatform platform (r.folders(), r.victim / "keep.txt");
             r.install (platform);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        InstallRoot r;
        EXPECT_THROW (c.run (r), std::exception);
        EXPECT_TRUE (fs::is_empty (r.temporary)) << "the private folder is removed on failure too";
        EXPECT_FALSE (fs::exists (r.entries)) << "no uninstall entry for a failed install";
        EXPECT_EQ (readFile (r.victim / "keep.txt"), "keep");
    }
}

TEST (InstallRoutine, DamagedArchiveLeavesTheInstalledBundleAlone)
{
    InstallRoot r;
    writeFile (r.bundle / "Contents" / "old.so", "working copy");
    r.archive.back() = 'x';
    LinuxPlatform platform (r.folders());
    EXPECT_THROW (r.install (platform), std::runtime_error);
    EXPECT_EQ (readFile (r.bundle / "Contents" / "old.so"), "working copy");
}

TEST (SystemRoutines, WriteBytesToFileCreatesOnlyNewFilesAndNeverFollowsLinks)
{
    TempRoot root;
    writeFile (root.path / "target", "target");
    fs::create_symlink (root.path / "target", root.path / "link");
    fs::create_symlink (root.path / "absent", root.path / "dangling");
    writeFile (root.path / "existing", "existing");

    for (const char* name : {"link", "dangling", "existing", "missing/folder/file"})
    {
        SCOPED_TRACE (name);
        EXPECT_THROW (WriteBytesToFile ((root.path / name).string(), "new", 3),
                      fs::filesystem_error);
    }
    EXPECT_EQ (readFile (root.path / "target"), "target");
    EXPECT_FALSE (fs::exists (root.path / "absent"));
    EXPECT_EQ (readFile (root.path / "existing"), "existing");

    WriteBytesToFile ((root.path / "new").string(), "a\0b", 3, 0640);
    EXPECT_EQ (readFile (root.path / "new"), std::string ("a\0b", 3));
    EXPECT_EQ (modeOf (root.path / "new") & ~0640u, 0u);
}

TEST (SystemRoutines, RunElevatedReturnsTheExitStatusWithoutAShell)
{
    EXPECT_EQ (RunElevated ({"sh", "-c", "exit 3"}), 3);
    EXPECT_EQ (RunElevated ({"true"}), 0);
    EXPECT_EQ (RunElevated ({"klarvine-no-such-program"}), -1);
    EXPECT_EQ (RunElevated ({"sh", "-c", "kill -9 $$"}), -1);
    // An argument is one word whatever it holds.
    EXPECT_EQ (RunElevated ({"test", "a; exit 0", "=", "a; exit 0"}), 0);
}

} // namespace

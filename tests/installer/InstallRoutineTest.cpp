// Installs into a temporary root with the real Linux layer and the system's tar: what an install
// leaves, what a failed, killed or starved one leaves, and what its uninstall entry runs.
#include "InstallRoutine.h"
#include "ArchiveChecksum.h"
#include "BundleMembers.h"
#include "InstallerTestHelpers.h"
#include "PlatformLinux.h"
#include "SystemRoutines.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <grp.h>
#include <set>
#include <sstream>
#include <thread>

namespace
{

using namespace Installer;
using namespace InstallerTest;

// A root whose name holds what quoting must survive: a blank, both quotes, a command substitution
// in both spellings and a command separator.
const std::string kAwkwardStem = "klarvine 'it' \"q\" $(touch pwned) `touch ticked` ; %_";

// The fixture bundle packed, its module replaced for other versions.
struct Packed
{
    // Bytes of the ustar archive as packUstar produced them; the tests flip single bytes of it to
    // damage it.
    std::vector<char> archive;
    // Set by archiveChecksum over the whole archive, so any changed byte of the archive is meant
    // to disagree with it.
    uint32_t checksum = 0;
    // Relative path to expected bytes for each file in the archive; installedTree adds the folders
    // and uninstall.sh to this.
    std::map<std::string, std::string> files;
};

// Builds the fixture bundle in a fresh TempRoot, packs it and checksums it. Version 1 keeps
// fixtureFiles() as they are and ignores moduleSize. Any other version rewrites the module:
// packFixture (2, 40000) gives a 40000-byte module made by pattern with 12 as its seed argument.
// That yields a second build with the same file names and different bytes.
Packed packFixture (int version = 1, size_t moduleSize = 1300)
{
    TempRoot source;
    fs::path bundle = source.path / "b";
    makeFixtureBundle (bundle);
    Packed packed;
    packed.files = fixtureFiles();
    // The map entry is written before the file so that what the tests expect and what gets packed
    // come from one string.
    if (version != 1)
    {
        const std::string module = "Contents/x86_64-linux/Klarvine_2_DEMO.so";
        packed.files[module] = pattern (moduleSize, unsigned (version) + 10);
        writeFile (bundle / module, packed.files[module]);
    }
    // The archive is made from the bundle folder as it now stands on disk, so the replaced module
    // is what gets packed.
    packed.archive = packUstar (loadBundle (listBundle (bundle)));
    packed.checksum = archiveChecksum (packed.archive.data(), packed.archive.size());
    return packed;
}

// Members are initialised in declaration order, so root has to stay first: every later path is
// built from it, and packed is built last.
struct InstallRoot
{
    // The root name is kAwkwardStem, so every path the installer writes or quotes carries a blank,
    // quotes, command substitutions and a separator.
    TempRoot root{kAwkwardStem};
    fs::path vst3 = root.path / "lib" / "vst3";
    fs::path bundle = vst3 / "Klarvine_2_DEMO.vst3";
    fs::path temporary = root.path / "tmp";
    fs::path entries = root.path / "var" / "uninstall";
    // A folder outside the install that the tests point links at; its keep.txt must read "keep"
    // after every install.
    fs::path victim = root.path / "victim";
    Packed packed = packFixture();

    // Only the temporary folder and the victim are created. The VST 3 folder and the entries
    // folder stay absent, so the install has to create them.
    InstallRoot()
    {
        fs::create_directories (temporary);
        writeFile (victim / "keep.txt", "keep");
    }
    // Brace order is VST 3 folder, temporary folder, entries folder; the tests copy this and
    // change single fields.
    LinuxFolders folders() const { return {vst3.string(), temporary.string(), entries.string()}; }
    fs::path entry() const { return entries / kLinuxEntryName; }
    void install (Platform& platform, const Packed& what)
    {
        // The archive size is narrowed to int32_t; the fixture archives in this file stay well
        // below that range.
        InstallBundle (platform, what.archive.data(), int32_t (what.archive.size()), what.checksum);
    }
    void install (Platform& platform) { install (platform, packed); }
    // Builds a fresh LinuxPlatform on each call, so no state carries over from one install to the
    // next.
    void install()
    {
        LinuxPlatform platform (folders());
        install (platform);
    }
    // The entry text expected for this root, built from the bundle path and its uninstall.sh path
    // only. It is therefore the same whichever build is installed.
    std::string entryText() const
    {
        return linuxEntryText (bundle.string(), (bundle / "uninstall.sh").string());
    }
};

// Every folder ("name/") and file (name and bytes) below a folder.
using Tree = std::map<std::string, std::string>;
// Uses the error_code forms, so a missing folder gives an empty tree instead of throwing, and the
// walk stops at the first error. Folder keys end in "/" with empty bytes, which keeps an empty
// folder apart from an empty file. The iterator opens the starting folder even when it is a link,
// which is why callers check for a link first.
Tree treeOf (const fs::path& folder)
{
    Tree tree;
    std::error_code error;
    for (fs::recursive_directory_iterator at (folder, error), end; !error && at != end;
         at.increment (error))
    {
        std::string name = fs::relative (at->path(), folder).string();
        if (at->is_directory())
            tree[name + "/"] = "";
        else
            tree[name] = readFile (at->path());
    }
    return tree;
}

// The bundle folder as an install of these files leaves it.
Tree installedTree (const InstallRoot& r, const std::map<std::string, std::string>& files)
{
    // The four folders of the fixture layout, plus the script whose text linuxUninstallScript
    // derives from the entry path and the bundle path.
    Tree tree{{"Contents/", ""},
              {"Contents/Resources/", ""},
              {"Contents/Resources/Snapshots/", ""},
              {"Contents/x86_64-linux/", ""},
              {"uninstall.sh", linuxUninstallScript (r.entry().string(), r.bundle.string())}};
    // insert keeps keys already present, so a file name can never replace the expected script or a
    // folder.
    tree.insert (files.begin(), files.end());
    return tree;
}

// Top-level names only. A missing folder gives an empty set, which the tests use to check that no
// staging folder or stray entry is left.
std::set<std::string> namesIn (const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator at (folder, error), end; !error && at != end; at.increment (error))
        names.insert (at->path().filename().string());
    return names;
}

// Sets the process-wide umask for its lifetime and puts the previous mask back when destroyed.
class Umask
{
public:
    explicit Umask (mode_t mask) : old (::umask (mask)) {}
    ~Umask() { ::umask (old); }

private:
    mode_t old;
};

// Runs the install with PATH pointing at one folder of ours only.
class OnlyPath
{
public:
    // Saves PATH and replaces it for the whole process until destruction, so the installer's
    // lookup of tar sees this one folder only.
    explicit OnlyPath (const fs::path& folder) : old (std::getenv ("PATH"))
    {
        ::setenv ("PATH", folder.c_str(), 1);
    }
    ~OnlyPath() { ::setenv ("PATH", old.c_str(), 1); }

private:
    std::string old;
};

// A tar in front of the system's: the script's text runs with tar's arguments ("-x -f", the
// archive, "-C", the folder it unpacks into, then options).
fs::path tarStandIn (const InstallRoot& r, const std::string& script)
{
    fs::path bin = r.root.path / "bin";
    writeFile (bin / "tar", "#!/bin/sh\n" + script + "\n");
    fs::permissions (bin / "tar", fs::perms (0755));
    for (const char* tool : {"sh", "head", "dd", "printf", "kill"})
        if (fs::exists (fs::path ("/usr/bin") / tool))
            fs::create_symlink (fs::path ("/usr/bin") / tool, bin / tool);
    return bin;
}

// Each case is run under umask 077 and umask 0. The modes checked below must come out the same
// under both, so the installer has to set them itself.
TEST (InstallRoutine, InstallsExactlyThePackedBundleWithItsModesWhateverWasThere)
{
    // The fields are: what for the trace, before to prepare the root, and installs for how many
    // installs run in a row.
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
        {"a file in the bundle's place", [] (InstallRoot& r) { writeFile (r.bundle, "file"); }, 1},
        {"the VST 3 folder a link to a folder",
         [] (InstallRoot& r)
         {
             fs::create_directories (r.root.path / "elsewhere");
             fs::create_directories (r.vst3.parent_path());
             fs::create_directory_symlink (r.root.path / "elsewhere", r.vst3);
         },
         1},
        {"installed twice", [] (InstallRoot&) {}, 2},
    };
    for (mode_t mask : {mode_t (077), mode_t (0)})
        for (const Case& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + ", umask " + std::to_string (mask));
            // A fresh root per case and mask, so no case sees files left by another.
            InstallRoot r;
            c.before (r);
            {
                Umask umask (mask);
                for (int i = 0; i < c.installs; ++i)
                    ASSERT_NO_THROW (r.install());
            }

            // treeOf follows a link at the bundle path, so a bundle left as a link to the victim
            // would otherwise compare as if it were a real folder.
            ASSERT_FALSE (fs::is_symlink (r.bundle));
            EXPECT_EQ (treeOf (r.bundle), installedTree (r, r.packed.files));
            for (const auto& [name, bytes] : treeOf (r.bundle))
            {
                // Mode rule: uninstall.sh, every folder and everything under
                // Contents/x86_64-linux/ are 0755; all else is 0644. "Contents/x86_64-linux/"
                // itself meets two of these tests.
                bool executable = name == "uninstall.sh" || name.back() == '/' ||
                                  name.rfind ("Contents/x86_64-linux/", 0) == 0;
                EXPECT_EQ (modeOf (r.bundle / name), executable ? 0755u : 0644u) << name;
            }
            // The bundle, lib/vst3, lib, var/uninstall and var must all be 0755. The case that
            // makes the VST 3 folder a link skips that link itself.
            for (const fs::path& folder :
                 {r.bundle, r.vst3, r.vst3.parent_path(), r.entries, r.entries.parent_path()})
                if (!fs::is_symlink (folder))
                {
                    EXPECT_EQ (modeOf (folder), 0755u) << folder;
                }
            // Only the bundle may remain in the VST 3 folder; any staging or backup folder left
            // behind would show up here.
            EXPECT_EQ (namesIn (r.vst3), std::set<std::string>{"Klarvine_2_DEMO.vst3"});
            EXPECT_EQ (readFile (r.victim / "keep.txt"), "keep");
            EXPECT_TRUE (fs::is_empty (r.temporary)) << "the private folder is removed";

            EXPECT_EQ (modeOf (r.entry()), 0644u);
            EXPECT_EQ (namesIn (r.entries), std::set<std::string>{kLinuxEntryName});
            // The whole entry is compared byte for byte: display values, the raw bundle path, the
            // quoted script path, and an empty DisplayVersion.
            EXPECT_EQ (readFile (r.entry()),
                       "DisplayName=Brass Wick Klarvine DEMO 2.0\n"
                       "InstallLocation=" +
                           r.bundle.string() +
                           "\n"
                           "UninstallString=" +
                           shellQuoted ((r.bundle / "uninstall.sh").string()) +
                           "\n"
                           "Publisher=Brass Wick\n"
                           "DisplayVersion=\n");

            // Runs the installed script as a program. symlink_status below makes a dangling link
            // count as still present.
            ASSERT_EQ (RunElevated ({(r.bundle / "uninstall.sh").string()}), 0);
            EXPECT_FALSE (fs::exists (fs::symlink_status (r.bundle)));
            EXPECT_FALSE (fs::exists (fs::symlink_status (r.entry())));
            // The entries folder and its parent var are removed once empty, while the VST 3 folder
            // stays.
            EXPECT_FALSE (fs::exists (r.entries)) << "the folders it leaves empty go too";
            EXPECT_FALSE (fs::exists (r.entries.parent_path()));
            EXPECT_TRUE (fs::is_directory (r.vst3));
        }
}

// Plants a link where the archive file is about to be written.
class PlantingPlatform : public LinuxPlatform
{
public:
    // Plants a link in each private folder the install creates.
    PlantingPlatform (LinuxFolders where, fs::path linkTarget)
        : LinuxPlatform (std::move (where)), target (std::move (linkTarget))
    {
    }
    // The base creates the folder first. The link named kArchiveFileName then points at the
    // victim's keep.txt, so writing the archive there would overwrite it unless links are refused.
    std::string createPrivateFolder() override
    {
        std::string folder = LinuxPlatform::createPrivateFolder();
        fs::create_symlink (target, fs::path (folder) / kArchiveFileName);
        return folder;
    }

private:
    fs::path target;
};

// Installs with a fresh LinuxPlatform over the given folders, which may differ from the root's
// own.
void install (const LinuxFolders& folders, InstallRoot& r, const Packed& what)
{
    LinuxPlatform platform (folders);
    r.install (platform, what);
}

// What an install may change below the root: the VST 3 folder, the temporary folder, the entries
// and the link target.
Tree systemTree (const InstallRoot& r)
{
    // Keys are prefixed with the folder's own name, for example
    // "vst3/Klarvine_2_DEMO.vst3/uninstall.sh" or "victim/keep.txt". Absent folders add nothing.
    Tree tree;
    for (const fs::path& folder : {r.vst3, r.temporary, r.entries, r.victim})
        for (const auto& [name, bytes] : treeOf (folder))
            tree[folder.filename().string() + "/" + name] = bytes;
    return tree;
}

// Every failure over an earlier install: reported, and the system as it was, the old bundle whole.
TEST (InstallRoutine, FailuresChangeNothing)
{
    // run makes the change for one case and then installs; it is expected to throw.
    struct Case
    {
        const char* what;
        void (*run) (InstallRoot&, Packed&);
    };
    const Case cases[] = {
        {"a damaged header",
         [] (InstallRoot& r, Packed& p)
         {
             // Flips one bit in the header block that starts at byte 512.
             p.archive[512 + 148] ^= 1;
             install (r.folders(), r, p);
         }},
        {"data changed where only the checksum can tell",
         [] (InstallRoot& r, Packed& p)
         {
             // The 0x20 flip changes one bit and keeps every size and header intact.
             p.archive[2048 + 512 + 7] ^= 0x20; // inside the module's data
             install (r.folders(), r, p);
         }},
        {"the checksum of another build",
         [] (InstallRoot& r, Packed& p)
         {
             // The archive is left intact; only the expected value is off by one bit.
             p.checksum ^= 1;
             install (r.folders(), r, p);
         }},
        {"a line break in the bundle's path",
         [] (InstallRoot& r, Packed& p)
         {
             LinuxFolders folders = r.folders();
             // The new VST 3 folder would sit under a name holding a line break, and nothing at
             // all may be created for it.
             folders.vst3 = (r.root.path / "new\nline" / "vst3").string();
             install (folders, r, p);
         }},
        {"a file where the VST 3 folder belongs",
         [] (InstallRoot& r, Packed& p)
         {
             LinuxFolders folders = r.folders();
             // The VST 3 folder is named as the victim's existing file, which must stay as it is.
             folders.vst3 = r.victim / "keep.txt";
             install (folders, r, p);
         }},
        {"tar missing from the path",
         [] (InstallRoot& r, Packed& p)
         {
             // "empty" is never created, so a PATH naming it finds no tar.
             OnlyPath path (r.root.path / "empty");
             install (r.folders(), r, p);
         }},
        {"a tar that unpacks nothing and says it did",
         [] (InstallRoot& r, Packed& p)
         {
             // tar exits 0 without writing anything, so the install has to notice the missing
             // files itself.
             OnlyPath path (tarStandIn (r, "exit 0"));
             install (r.folders(), r, p);
         }},
        {"a tar that changes a byte and keeps the size",
         [] (InstallRoot& r, Packed& p)
         {
             // Tar's arguments are -x, -f, archive, -C, folder, so $5 is the unpack folder. dd
             // then overwrites byte 9 of the unpacked module with X without changing its length.
             OnlyPath path (tarStandIn (r, "/usr/bin/tar \"$@\" && printf X | dd status=none "
                                           "conv=notrunc bs=1 seek=9 "
                                           "of=\"$5/Contents/x86_64-linux/Klarvine_2_DEMO.so\""));
             install (r.folders(), r, p);
         }},
        {"a link planted in the temporary folder",
         [] (InstallRoot& r, Packed& p)
         {
             // The link points at the victim's keep.txt.
             PlantingPlatform platform (r.folders(), r.victim / "keep.txt");
             r.install (platform, p);
         }},
    };
    // Each case starts from a version-1 install and tries version 2. It must throw and leave the
    // system tree and the old bundle exactly as they were.
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        InstallRoot r;
        r.install();
        Tree before = systemTree (r);
        Packed next = packFixture (2);
        EXPECT_THROW (c.run (r, next), std::exception);
        EXPECT_EQ (systemTree (r), before);
        EXPECT_EQ (treeOf (r.bundle), installedTree (r, r.packed.files));
    }
}

// Runs `body` in a child process and collects the lines it notes; the child's own failures end it.
struct ChildRun
{
    // Raw status from waitpid, read with WIFEXITED, WIFSIGNALED and related macros.
    int status = 0;
    std::vector<std::string> notes;
};

// A failed pipe returns status 0 with no notes. The parent closes its write end so that read sees
// end of file once the child's end closes; it then reaps the child and splits the text on
// newlines. Notes written before a SIGKILL still arrive. A note that contains a newline becomes
// several notes.
ChildRun inChild (const std::function<void (const std::function<void (const std::string&)>&)>& body)
{
    int pipeFds[2];
    if (::pipe (pipeFds) != 0)
        return {};
    pid_t child = ::fork();
    if (child == 0)
    {
        ::close (pipeFds[0]);
        // Each note is one write of the line plus a newline to the pipe.
        auto note = [fd = pipeFds[1]] (const std::string& line)
        {
            std::string text = line + "\n";
            (void)!::write (fd, text.data(), text.size());
        };
        // A std::exception from body becomes a "threw ..." note. _exit then skips destructors and
        // atexit, so the child's copies of the parent's objects, such as a TempRoot, are never
        // cleaned up from the child.
        try
        {
            body (note);
        }
        catch (const std::exception& error)
        {
            note (std::string ("threw ") + error.what());
        }
        ::_exit (0);
    }
    ::close (pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read (pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append (buffer, size_t (n));
    ::close (pipeFds[0]);
    ChildRun run;
    ::waitpid (child, &run.status, 0);
    std::istringstream lines (text);
    for (std::string line; std::getline (lines, line);)
        run.notes.push_back (line);
    return run;
}

// Kills its own process with SIGKILL right after the chosen step, as `kill -9` or a crash would.
class KilledPlatform : public LinuxPlatform
{
public:
    // Each overridden step runs the base first and then counts. The process gets SIGKILL right
    // after step number killAfter, so the step it dies after has fully taken effect.
    KilledPlatform (LinuxFolders where, int after)
        : LinuxPlatform (std::move (where)), killAfter (after)
    {
    }
    void checkBeforeChanges() override
    {
        LinuxPlatform::checkBeforeChanges();
        step();
    }
    void removeStaleFolders() noexcept override
    {
        LinuxPlatform::removeStaleFolders();
        step();
    }
    std::string createPrivateFolder() override
    {
        std::string folder = LinuxPlatform::createPrivateFolder();
        step();
        return folder;
    }
    std::string createStagingFolder() override
    {
        std::string folder = LinuxPlatform::createStagingFolder();
        step();
        return folder;
    }
    void unpackArchive (const std::string& privateFolder, const std::string& archive,
                        const std::string& folder) override
    {
        LinuxPlatform::unpackArchive (privateFolder, archive, folder);
        step();
    }
    void writeUninstallScript (const std::string& staging) override
    {
        LinuxPlatform::writeUninstallScript (staging);
        step();
    }
    void swapIntoPlace (const std::string& staging) override
    {
        LinuxPlatform::swapIntoPlace (staging);
        step();
    }
    void registerUninstallEntry (const std::string& privateFolder) override
    {
        LinuxPlatform::registerUninstallEntry (privateFolder);
        step();
    }
    void removeFolder (const std::string& folder) noexcept override
    {
        LinuxPlatform::removeFolder (folder);
        step();
    }

private:
    // done is incremented before the compare, so the first step counts as 1. With killAfter 0 no
    // step ever matches, and the kill has to come from elsewhere.
    void step()
    {
        if (++done == killAfter)
            ::raise (SIGKILL);
    }
    int killAfter;
    int done = 0;
};

// The steps in the order the install takes them; the swap is the seventh.
constexpr int kSwapStep = 7;
// The largest killAfter the test uses. Every value from 1 to 10 must reach a kill, because the
// test asserts death by SIGKILL.
constexpr int kSteps = 10;

// Each round installs version 1, then kills a version-2 upgrade in a child at one point. It checks
// that the bundle is one whole build and the entry is intact. An ordinary install must then finish
// the upgrade and leave no staging folder, private folder or extra entry behind.
TEST (InstallRoutine, KilledUpgradeLeavesTheOldOrTheNewBundleWholeAndTheNextRunCleansUp)
{
    // 0: killed inside tar, half of the archive unpacked; then after each step.
    for (int killAfter = 0; killAfter <= kSteps; ++killAfter)
    {
        SCOPED_TRACE ("killed after step " + std::to_string (killAfter));
        InstallRoot r;
        r.install();
        // The 40000-byte module makes the 3000-byte prefix used in round 0 stop partway through
        // the archive.
        Packed next = packFixture (2, 40000);
        fs::path standIn =
            killAfter == 0
                ? tarStandIn (r, "archive=$3; shift 3; head -c 3000 \"$archive\" | "
                                 "/usr/bin/tar -x -f - \"$@\" 2>/dev/null; kill -9 $PPID")
                : fs::path();
        // The install runs in a child, so SIGKILL ends that child only and the test carries on in
        // the parent.
        ChildRun run = inChild (
            [&] (const auto&)
            {
                std::unique_ptr<OnlyPath> path;
                if (!standIn.empty())
                    path = std::make_unique<OnlyPath> (standIn);
                KilledPlatform platform (r.folders(), killAfter);
                r.install (platform, next);
            });
        ASSERT_TRUE (WIFSIGNALED (run.status) && WTERMSIG (run.status) == SIGKILL) << run.status;

        // The kill is after the swap, step 7, or later. Killed after step 6 the old files remain;
        // killed after 7 the new ones are in place.
        bool swapped = killAfter >= kSwapStep;
        EXPECT_EQ (treeOf (r.bundle), installedTree (r, swapped ? next.files : r.packed.files));
        EXPECT_EQ (readFile (r.entry()), r.entryText());

        // The next run finishes the upgrade and removes what the killed one left.
        ASSERT_NO_THROW (install (r.folders(), r, next));
        EXPECT_EQ (treeOf (r.bundle), installedTree (r, next.files));
        EXPECT_EQ (namesIn (r.vst3), std::set<std::string>{"Klarvine_2_DEMO.vst3"});
        EXPECT_TRUE (fs::is_empty (r.temporary));
        EXPECT_EQ (namesIn (r.entries), std::set<std::string>{kLinuxEntryName});
    }
}

// Only our own folders that no running install can be using: a folder of another user, one that
// others may write to, a link, and names that are not ours stay.
TEST (InstallRoutine, TheNextRunRemovesOnlyStaleFoldersOfOurs)
{
    // Plants one folder per rule, then checks after an install which of them are gone.
    InstallRoot r;
    struct Planted
    {
        fs::path path;
        bool removed;
    };
    // Only the staging name in the VST 3 folder and the private name in the temporary folder are
    // expected to go; these are ours, 0700 and not links.
    const std::vector<Planted> planted{
        {r.vst3 / (std::string (kStagingPrefix) + "a1b2c3"), true},
        {r.temporary / (std::string (kPrivatePrefix) + "d4e5f6"), true},
        {r.temporary / (std::string (kPrivatePrefix) + "others"), false},
        {r.temporary / (std::string (kPrivatePrefix) + "writable"), false},
        {r.temporary / (std::string (kPrivatePrefix) + "link"), false},
        {r.vst3 / "Other.vst3", false},
        {r.temporary / "brasswick", false},
    };
    // The link entry is skipped here because it is created below as a link. Each other entry gets
    // a file inside and mode 0700.
    for (const Planted& p : planted)
        if (p.path.filename() != std::string (kPrivatePrefix) + "link")
        {
            writeFile (p.path / "inside", "x");
            fs::permissions (p.path, fs::perms (0700));
        }
    // Widened after the loop, so this folder differs from a stale one only in being writable by
    // others.
    fs::permissions (r.temporary / (std::string (kPrivatePrefix) + "writable"), fs::perms (0777));
    // Giving the folder to uid+1 works only as root; as anyone else chown must fail with -1.
    ASSERT_EQ (::chown ((r.temporary / (std::string (kPrivatePrefix) + "others")).c_str(),
                        ::geteuid() + 1, ::getegid()),
               ::geteuid() == 0 ? 0 : -1);
    fs::create_directory_symlink (r.victim, r.temporary / (std::string (kPrivatePrefix) + "link"));

    r.install();
    for (const Planted& p : planted)
    {
        // Without root the chown failed, so that folder is really ours and stale, and its
        // expectation does not hold.
        if (p.path.filename() == std::string (kPrivatePrefix) + "others" && ::geteuid() != 0)
            continue; // only root can give a folder away
        // symlink_status checks the planted link itself, not the victim it points at.
        EXPECT_EQ (!fs::exists (fs::symlink_status (p.path)), p.removed) << p.path;
    }
    EXPECT_EQ (readFile (r.victim / "keep.txt"), "keep");
}

// Mounts a small tmpfs at `at`, seen by this process only; false when this system allows none.
bool privateTmpfs (const fs::path& at, size_t bytes)
{
    // This changes the calling process's namespaces, so it is called only inside inChild.
    // Unsharing the mount namespace alone needs privilege.
    if (::unshare (CLONE_NEWNS) != 0)
    {
        // Not root: a user namespace of our own may mount one.
        uid_t uid = ::geteuid();
        gid_t gid = ::getegid();
        if (::unshare (CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // An unprivileged process must deny setgroups before it may write gid_map. Each map makes
        // our own ids appear as 0 inside the new namespace.
        std::ofstream ("/proc/self/setgroups") << "deny";
        std::ofstream ("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream ("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    // Makes every mount private, so the tmpfs mounted next stays out of view of the rest of the
    // system.
    if (::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    std::string options = "size=" + std::to_string (bytes) + ",mode=0755";
    return ::mount ("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// The statvfs result is not checked; the zeroed struct then gives 0 free bytes.
uint64_t freeBytes (const fs::path& folder)
{
    struct statvfs info
    {
    };
    ::statvfs (folder.c_str(), &info);
    return uint64_t (info.f_bavail) * info.f_frsize;
}

// An upgrade that does not fit on the disk: the old bundle stays whole and the disk as it was. The
// disk is a small tmpfs; where this system lets no process mount one, a file size limit makes
// the large writes fail as a full disk does (EFBIG in place of ENOSPC).
TEST (InstallRoutine, UpgradeOnAFullDiskKeepsTheOldBundle)
{
    // Runs once with only the bundle on the small disk, and once with the archive's temporary
    // folder there too.
    for (bool temporaryOnDisk : {false, true})
    {
        SCOPED_TRACE (temporaryOnDisk ? "archive file and bundle on the full disk"
                                      : "bundle on the full disk");
        InstallRoot r;
        fs::path disk = r.root.path / "disk";
        fs::create_directories (disk);
        // A 300000-byte module is larger than the 163840-byte tmpfs and than the 200000-byte file
        // limit, while the version-1 install still has to fit in either.
        Packed next = packFixture (2, 300000);
        ChildRun run = inChild (
            [&] (const auto& note)
            {
                bool tmpfs = privateTmpfs (disk, 160 * 1024);
                if (!tmpfs)
                {
                    ::signal (SIGXFSZ, SIG_IGN);
                    rlimit limit{200000, 200000};
                    ::setrlimit (RLIMIT_FSIZE, &limit);
                }
                // The first note tells which way was used; the parent prints it and leaves it out
                // of the comparison.
                note (tmpfs ? "on tmpfs" : "under a file size limit");
                LinuxFolders folders = r.folders();
                folders.vst3 = (disk / "vst3").string();
                if (temporaryOnDisk)
                {
                    folders.temporary = (disk / "tmp").string();
                    fs::create_directories (folders.temporary);
                }
                LinuxPlatform platform (folders);
                r.install (platform);
                fs::path bundle = disk / "vst3" / "Klarvine_2_DEMO.vst3";
                Tree old = treeOf (bundle);
                // Free space is measured after the first install, so "as before" means the failed
                // upgrade gave back everything it took.
                uint64_t space = freeBytes (disk);
                try
                {
                    r.install (platform, next);
                    note ("installed");
                }
                catch (const std::exception&)
                {
                    note ("failed");
                }
                note (std::string ("old bundle ") + (treeOf (bundle) == old ? "whole" : "damaged"));
                note ("vst3 folder holds " + std::to_string (namesIn (disk / "vst3").size()));
                note ("temporary folder holds " +
                      std::to_string (namesIn (folders.temporary).size()));
                note (std::string ("space ") + (freeBytes (disk) == space ? "as before" : "lost"));
            });
        // The child has to exit normally; a signal here means a write limit killed it.
        ASSERT_TRUE (WIFEXITED (run.status)) << run.status;
        ASSERT_FALSE (run.notes.empty());
        std::cout << "[ disk     ] " << run.notes.front() << "\n";
        EXPECT_EQ (std::vector<std::string> (run.notes.begin() + 1, run.notes.end()),
                   (std::vector<std::string>{"failed", "old bundle whole", "vst3 folder holds 1",
                                             "temporary folder holds 0", "space as before"}));
    }
}

// Whatever the path holds, the entry's UninstallString, run through sh, runs the uninstall script
// and nothing else.
TEST (InstallRoutine, UninstallStringIsOneShellWord)
{
    InstallRoot r;
    r.install();
    std::string entry = readFile (r.entry());
    // Starts with the newline so the key is matched only at a line start. The value runs to the
    // next line break.
    const std::string key = "\nUninstallString=";
    size_t at = entry.find (key);
    ASSERT_NE (at, std::string::npos);
    std::string command = entry.substr (at + key.size());
    command = command.substr (0, command.find ('\n'));

    TempRoot where;
    fs::path old = fs::current_path();
    // The command runs in an empty folder, so a command substitution from kAwkwardStem running
    // would leave pwned or ticked there.
    fs::current_path (where.path);
    int status = RunElevated ({"sh", "-c", command});
    fs::current_path (old);
    EXPECT_EQ (status, 0) << command;
    EXPECT_TRUE (fs::is_empty (where.path)) << "something in the path ran: " << command;
    EXPECT_FALSE (fs::exists (r.bundle));
    EXPECT_FALSE (fs::exists (r.entry()));
}

// As anyone but root the uninstall script says what to type and changes nothing; as root it
// leaves no empty folder of ours, but keeps a folder that holds something else.
TEST (InstallRoutine, UninstallScriptNeedsRootAndRemovesTheFoldersItEmpties)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the script as another user";
    InstallRoot r;
    r.install();
    // User 65534 has to be able to pass through the root to reach and run the script.
    fs::permissions (r.root.path, fs::perms (0755));
    const fs::path script = r.bundle / "uninstall.sh";
    const Tree before = systemTree (r);

    // The child's stderr is sent into this pipe, so the parent can check the exact refusal
    // message.
    int errorPipe[2];
    ASSERT_EQ (::pipe (errorPipe), 0);
    pid_t child = ::fork();
    if (child == 0)
    {
        ::dup2 (errorPipe[1], 2);
        ::close (errorPipe[0]);
        // Supplementary groups and the gid are dropped before the uid, because after setuid the
        // process can no longer change them. Exit status 99 marks a failed drop or a failed exec.
        if (::setgroups (0, nullptr) == 0 && ::setgid (65534) == 0 && ::setuid (65534) == 0)
            ::execl (script.c_str(), script.c_str(), nullptr);
        ::_exit (99);
    }
    ::close (errorPipe[1]);
    std::string errors;
    char buffer[4096];
    for (ssize_t n; (n = ::read (errorPipe[0], buffer, sizeof buffer)) > 0;)
        errors.append (buffer, size_t (n));
    ::close (errorPipe[0]);
    int status = 0;
    ::waitpid (child, &status, 0);
    // Exit status 1, the exact message with the script path as shellWord gives it, and an
    // unchanged system tree.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 1) << status;
    EXPECT_EQ (errors, "Uninstalling Klarvine DEMO 2.0 needs root. Run it with sudo:\nsudo " +
                           shellWord (script.string()) + "\n");
    EXPECT_EQ (systemTree (r), before);

    // A sibling folder under var holding a file. The script as root must remove the entries
    // folder, keep var, and keep this file.
    writeFile (r.entries.parent_path() / "other" / "kept", "kept");
    ASSERT_EQ (RunElevated ({script.string()}), 0);
    EXPECT_FALSE (fs::exists (r.bundle));
    EXPECT_FALSE (fs::exists (r.entries));
    EXPECT_EQ (readFile (r.entries.parent_path() / "other" / "kept"), "kept");
}

// Two installs started together into one bundle folder: each ends installed or refused because
// the other runs, and the bundle is whole.
TEST (InstallRoutine, TwoInstallsAtOnceEndInstalledOrRefusedAndTheBundleIsWhole)
{
    InstallRoot r;
    r.install();
    // A 3 MiB module (3145728 bytes) makes each install long enough for the two to overlap.
    Packed next = packFixture (2, 3 << 20);
    std::map<std::string, int> endings;
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        // Both children block reading this pipe. Closing its write end in the parent makes both
        // reads return at once.
        int start[2];
        ASSERT_EQ (::pipe (start), 0);
        struct Started
        {
            pid_t pid;
            int notes;
        };
        // Each child waits for the start signal, installs, and writes how it ended.
        auto begin = [&]
        {
            int notes[2];
            if (::pipe (notes) != 0)
                return Started{-1, -1};
            pid_t child = ::fork();
            // The child has to close its copy of the start pipe's write end, or its own read would
            // never see end of file.
            if (child == 0)
            {
                ::close (start[1]);
                ::close (notes[0]);
                char ignored;
                (void)!::read (start[0], &ignored, 1);
                std::string ending = "installed";
                try
                {
                    LinuxPlatform platform (r.folders());
                    // Odd rounds install version 2 and even rounds version 1 again, so every round
                    // changes the installed build.
                    r.install (platform, round % 2 ? next : r.packed);
                }
                catch (const std::exception& thrown)
                {
                    ending = std::string ("threw ") + thrown.what();
                }
                (void)!::write (notes[1], ending.data(), ending.size());
                ::_exit (0);
            }
            ::close (notes[1]);
            return Started{child, notes[0]};
        };
        Started children[2] = {begin(), begin()};
        ::close (start[0]);
        // Gives both children time to reach their read before they are released.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        ::close (start[1]); // both read the end of the pipe at once
        std::vector<ChildRun> ran;
        for (const Started& child : children)
        {
            ChildRun run;
            std::string text;
            char buffer[4096];
            // Reads the whole note until the child closes its pipe, then reaps the child.
            for (ssize_t n; (n = ::read (child.notes, buffer, sizeof buffer)) > 0;)
                text.append (buffer, size_t (n));
            ::close (child.notes);
            ::waitpid (child.pid, &run.status, 0);
            run.notes.push_back (text);
            ran.push_back (run);
        }
        // The exact refusal text, which names the VST 3 folder the other install holds.
        const std::string refused = "threw Another installation into " + r.vst3.string() +
                                    " is running; try again once it has ended.";
        int installed = 0;
        for (const ChildRun& child : ran)
        {
            ASSERT_TRUE (WIFEXITED (child.status)) << child.status;
            const std::string& ending = child.notes.at (0);
            EXPECT_TRUE (ending == "installed" || ending == refused) << ending;
            installed += ending == "installed";
            ++endings[ending == "installed" ? "installed" : "refused"];
        }
        EXPECT_GE (installed, 1);
        // Both children install this round's build, so whichever wins, the bundle must match it
        // exactly.
        EXPECT_EQ (treeOf (r.bundle), installedTree (r, round % 2 ? next.files : r.packed.files));
        EXPECT_EQ (namesIn (r.vst3), std::set<std::string>{"Klarvine_2_DEMO.vst3"});
        EXPECT_TRUE (fs::is_empty (r.temporary));
    }
    std::cout << "[ together ] " << endings["installed"] << " installed, " << endings["refused"]
              << " refused\n";
}

// What the user reads for a failure of the file system: the operation, the path, the reason.
TEST (InstallRoutine, FileSystemErrorsReadAsSentences)
{
    // Builds a filesystem_error with a generic errno code, as the library would throw.
    auto error = [] (const char* operation, const char* path, int code) {
        return fs::filesystem_error (operation, path,
                                     std::error_code (code, std::generic_category()));
    };
    // Returns describeFilesystemError of the filesystem_error the call throws, or "nothing
    // thrown".
    auto library = [] (const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const fs::filesystem_error& thrown)
        {
            return describeFilesystemError (thrown);
        }
        return std::string ("nothing thrown");
    };
    TempRoot root;
    writeFile (root.path / "full" / "file", "x");
    const std::string at = root.path.string();
    // The form is "Cannot <operation> <path>: <lower-case reason>"; a rename names both paths,
    // joined with "to".
    const std::pair<std::string, std::string> cases[] = {
        {describeFilesystemError (error ("create", "/usr/local/lib/vst3", EROFS)),
         "Cannot create /usr/local/lib/vst3: read-only file system"},
        {describeFilesystemError (error ("use", "/usr/local/lib/vst3", ENOTDIR)),
         "Cannot use /usr/local/lib/vst3: not a directory"},
        {describeFilesystemError (error ("write", "/tmp/brasswick_x/a.tar", ENOSPC)),
         "Cannot write /tmp/brasswick_x/a.tar: no space left on device"},
        {library ([&] { fs::directory_iterator (at + "/absent"); }),
         "Cannot open " + at + "/absent: no such file or directory"},
        {library ([&] { fs::remove (at + "/full"); }),
         "Cannot remove " + at + "/full: directory not empty"},
        {library ([&] { fs::rename (at + "/absent", at + "/other"); }),
         "Cannot rename " + at + "/absent to " + at + "/other: no such file or directory"},
        {library ([&] { fs::create_directory (at + "/full/file/below"); }),
         "Cannot create " + at + "/full/file/below: not a directory"},
    };
    for (const auto& [said, expected] : cases)
        EXPECT_EQ (said, expected);
}

// A VST 3 folder on a read-only file system: the install says so in those words.
TEST (InstallRoutine, ReadOnlyFileSystemIsReportedInWords)
{
    InstallRoot r;
    fs::path disk = r.root.path / "disk";
    fs::create_directories (disk);
    ChildRun run = inChild (
        [&] (const auto& note)
        {
            // Needs both a private tmpfs and a read-only remount of it; without them the test is
            // skipped.
            if (!privateTmpfs (disk, 64 * 1024) ||
                ::mount (nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            {
                note ("no read-only mount here");
                return;
            }
            LinuxFolders folders = r.folders();
            folders.vst3 = (disk / "vst3").string();
            LinuxPlatform platform (folders);
            r.install (platform);
        });
    // Exactly one note: either the skip reason, or the "threw ..." line inChild records. An
    // install that succeeds notes nothing and fails this check.
    ASSERT_EQ (run.notes.size(), 1u);
    if (run.notes[0] == "no read-only mount here")
        GTEST_SKIP() << run.notes[0];
    EXPECT_EQ (run.notes[0],
               "threw Cannot create " + (disk / "vst3").string() + ": read-only file system");
}

// Each refused name must throw and leave no trace: the link's target unchanged, no file created
// through the dangling link, and the existing file unchanged.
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

    // Under umask 077 the file must still come out 0644, so the mode is set without regard to the
    // umask.
    Umask umask (077);
    // The size argument carries the embedded NUL through, so all three bytes are written.
    WriteBytesToFile ((root.path / "new").string(), "a\0b", 3, 0644);
    EXPECT_EQ (readFile (root.path / "new"), std::string ("a\0b", 3));
    EXPECT_EQ (modeOf (root.path / "new"), 0644u) << "the mode asked for, whatever the umask";
}

// An unknown program and death by signal both give -1. A normal exit gives its status.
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

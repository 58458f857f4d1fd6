// What the tests of the Windows build need around wine64: a private prefix, a Windows program
// with pipes to its standard input and output, real X input and the screen's pixels.
#pragma once

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace WineTest
{

// The mingw64 tree the tests run (its test host, bundle, setup program and tar stand-in).
std::string windowsBuild();
// True when the Windows artefacts a test needs are there; otherwise the test is skipped.
bool haveWindowsBuild (const std::vector<std::string>& relativePaths);

// A prefix of its own inside the build tree, made once (wineboot) and reused; its wineserver is
// started afresh on the current display. Liberation Sans stands in for Arial there.
class Prefix
{
public:
    explicit Prefix (const std::string& path);
    ~Prefix(); // ends the prefix's wineserver and every program in it
    bool ok() const { return error.empty(); }
    const std::string& why() const { return error; }
    const std::string& path() const { return root; }
    // A Windows path inside the prefix's drive C: as a path here ("C:\\x\\y" -> root/drive_c/x/y).
    std::string hostPath (const std::string& windowsPath) const;
    // Runs a Windows program to its end and gives its exit status (-1000 when it did not start or
    // ran over the limit), standard output in out and standard error in errors when given.
    int run (const std::vector<std::string>& arguments, std::string* out = nullptr,
             std::chrono::seconds limit = std::chrono::seconds (120),
             std::string* errors = nullptr) const;
    // Waits until no program of the prefix runs any more; false past the limit.
    bool waitForItsPrograms (std::chrono::seconds limit) const;

private:
    std::string root;
    std::string error;
};

// The prefix one test program's tests share: made before the first test when the Windows build
// has the files named, ended after the last.
class PrefixEnvironment : public ::testing::Environment
{
public:
    PrefixEnvironment (std::string path, std::vector<std::string> needed)
        : folder (std::move (path)), files (std::move (needed))
    {
    }
    void SetUp() override
    {
        if (haveWindowsBuild (files))
            current = std::make_unique<Prefix> (folder);
    }
    void TearDown() override { current.reset(); }
    // Null when the Windows build was not there.
    static Prefix* prefix() { return current.get(); }

private:
    std::string folder;
    std::vector<std::string> files;
    static inline std::unique_ptr<Prefix> current;
};

// A path here as the programs under wine see it, on their drive Z:.
std::string windowsPath (const std::string& path);

// A Windows program under wine that answers one line per command line.
class Program
{
public:
    explicit Program (const std::vector<std::string>& arguments);
    ~Program(); // closes its input and waits for it a moment, then ends it
    bool running() const { return pid > 0; }
    // The next line it writes; empty after the limit or at its end.
    std::string readLine (std::chrono::milliseconds limit = std::chrono::milliseconds (30000));
    // Sends a command and gives the answer line.
    std::string ask (const std::string& command,
                     std::chrono::milliseconds limit = std::chrono::milliseconds (30000));
    // Waits for it to end: its exit status, or -1000 (and it is ended) past the limit.
    int wait (std::chrono::milliseconds limit = std::chrono::milliseconds (30000));

private:
    int pid{-1};
    int toChild{-1};
    int fromChild{-1};
    std::string buffered;
};

// xdotool with these arguments; true when it succeeded. The second form gives what it printed.
bool xdotool (const std::string& arguments);
std::string xdotoolOutput (const std::string& arguments);

// The screen's pixels (0xRRGGBB, row by row) of a rectangle; empty when they cannot be read.
std::vector<uint32_t> screenPixels (int x, int y, int width, int height);
bool writePng (const std::vector<uint32_t>& pixels, int width, int height, const std::string& path);

// How two pictures of one size differ: the share of pixels whose largest channel difference is
// above the tolerance, and the mean channel difference.
struct Difference
{
    double differingShare{1.};
    double meanChannelDifference{255.};
};
Difference compare (const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance);
// A picture of where a and b differ (white) over a dimmed a, for a person to look at.
std::vector<uint32_t> differenceImage (const std::vector<uint32_t>& a,
                                       const std::vector<uint32_t>& b, int tolerance);

} // namespace WineTest

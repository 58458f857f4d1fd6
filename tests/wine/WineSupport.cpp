// Wine prefixes, Windows programs with pipes, xdotool and the screen's pixels.
#include "WineSupport.h"

#include <algorithm>
#include <cairo.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

// Passed to posix_spawn so each child gets the process's current environment, including the WINE
// variables that the Prefix constructor sets with setenv.
extern char** environ;

namespace WineTest
{

namespace fs = std::filesystem;

namespace
{

// These are absolute paths because posix_spawn, unlike posix_spawnp, takes argv[0] as a path and
// never searches PATH.
constexpr const char* kWine = "/usr/lib/wine/wine64";
constexpr const char* kWineServer = "/usr/lib/wine/wineserver";
// The TrueType files in this folder are copied into each newly made prefix.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/liberation2";

// Starts a program with its standard input and output on pipes (either may be skipped), and its
// standard error on one when asked; else its standard error stays the test's. Gives the process
// id, -1 when it did not start.
int spawn (const std::vector<std::string>& arguments, int* input, int* output,
           int* errors = nullptr)
{
    // -1 marks a pipe that was not asked for. O_CLOEXEC keeps the parent's ends out of the child.
    // The dup2 file actions below give the child its own copies, and those copies do not carry the
    // flag.
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if ((input && pipe2 (in, O_CLOEXEC) != 0) || (output && pipe2 (out, O_CLOEXEC) != 0) ||
        (errors && pipe2 (err, O_CLOEXEC) != 0))
        return -1;
    posix_spawn_file_actions_t actions;
    // File actions run in the child before exec, in the order they were added.
    posix_spawn_file_actions_init (&actions);
    // Without an input pipe the child reads /dev/null, so a program that reads standard input sees
    // end of file at once.
    if (input)
        posix_spawn_file_actions_adddup2 (&actions, in[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Standard output and standard error are redirected only when asked; otherwise the child
    // inherits the test's descriptors.
    if (output)
        posix_spawn_file_actions_adddup2 (&actions, out[1], STDOUT_FILENO);
    if (errors)
        posix_spawn_file_actions_adddup2 (&actions, err[1], STDERR_FILENO);
    // The pointers come from the strings in arguments and stay valid through posix_spawn. The
    // const_cast only matches posix_spawn's char* signature.
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);
    pid_t pid = -1;
    // rc is nonzero when the program could not be started; the pipe ends are still handed out
    // below in that case.
    const int rc = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    // The parent closes the child's end of each pipe. Otherwise a read on the output pipe would
    // never see end of file after the child exits. The remaining end goes to the caller, who must
    // close it.
    if (input)
    {
        close (in[0]);
        *input = in[1];
    }
    if (output)
    {
        close (out[1]);
        *output = out[0];
    }
    if (errors)
    {
        close (err[1]);
        *errors = err[0];
    }
    return rc == 0 ? pid : -1;
}

// Waits for a process up to the limit; its exit status, or -1000 (and it is killed) past it.
int waitFor (int pid, std::chrono::milliseconds limit)
{
    // The deadline uses the steady clock, so changes to the wall clock cannot stretch or cut the
    // limit.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true)
    {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs, the pid once it has ended,
        // and a negative value on error.
        const pid_t r = waitpid (pid, &status, WNOHANG);
        // A child killed by a signal also gives -1000, the same as a timeout.
        if (r == pid)
            return WIFEXITED (status) ? WEXITSTATUS (status) : -1000;
        if (r < 0)
            return -1000;
        // After SIGKILL the blocking waitpid reaps the child, so no zombie stays behind.
        if (std::chrono::steady_clock::now() > end)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            return -1000;
        }
        // The process is polled every 20 ms, so a 30 s limit means at most about 1500 checks.
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

// Runs a program to its end and collects the outputs that were asked for. It gives the exit
// status, or -1000 when the program did not start or ran past the limit.
int runHere (const std::vector<std::string>& arguments, std::string* out,
             std::chrono::milliseconds limit, std::string* errors = nullptr)
{
    // An unused slot keeps fd -1. poll ignores negative descriptors, so one loop serves one, two
    // or no pipes.
    int output = -1, errorOutput = -1;
    const int pid =
        spawn (arguments, nullptr, out ? &output : nullptr, errors ? &errorOutput : nullptr);
    if (pid < 0)
        return -1000;
    // Both pipes at once, so that neither fills up while the other is read.
    pollfd fds[2] = {{output, POLLIN, 0}, {errorOutput, POLLIN, 0}};
    // into[i] is the string filled from fds[i].
    std::string* into[2] = {out, errors};
    for (std::string* text : into)
        if (text)
            text->clear();
    // The loop ends only when every pipe has reached end of file. Only after that is the process
    // waited for under the limit.
    while (fds[0].fd >= 0 || fds[1].fd >= 0)
    {
        // An interrupted poll is retried. Any other poll error stops reading and goes straight to
        // waiting.
        if (poll (fds, 2, -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i)
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)))
            {
                char buffer[4096];
                const ssize_t n = read (fds[i].fd, buffer, sizeof buffer);
                // into[i] is not null here, because a pipe exists only when its string was given.
                if (n > 0)
                    into[i]->append (buffer, static_cast<std::size_t> (n));
                else
                {
                    close (fds[i].fd);
                    fds[i].fd = -1;
                }
            }
    }
    return waitFor (pid, limit);
}

// Acts on the server of the current WINEPREFIX: -k kills it and its programs, then -w returns once
// it is gone. Each step has a 30 s limit.
void endServer()
{
    runHere ({kWineServer, "-k"}, nullptr, std::chrono::seconds (30));
    runHere ({kWineServer, "-w"}, nullptr, std::chrono::seconds (30));
}

} // namespace

// For example, "/tmp/a/b" becomes "Z:\tmp\a\b".
std::string windowsPath (const std::string& path)
{
    std::string p = "Z:" + path;
    std::replace (p.begin(), p.end(), '/', '\\');
    return p;
}

// The path is fixed when this file is compiled, from KLARVINE_WIN_BUILD.
std::string windowsBuild()
{
    return KLARVINE_WIN_BUILD;
}

// Gives true for an empty list.
bool haveWindowsBuild (const std::vector<std::string>& relativePaths)
{
    for (const auto& p : relativePaths)
        if (!fs::exists (fs::path (windowsBuild()) / p))
            return false;
    return true;
}

Prefix::Prefix (const std::string& path) : root (path)
{
    // These variables are set for the whole process, with overwrite on, so every later run,
    // Program and wineserver call uses this prefix.
    setenv ("WINEPREFIX", root.c_str(), 1);
    setenv ("WINEARCH", "win64", 1);
    setenv ("WINEDEBUG", "-all", 1);
    // No Mono or Gecko installers, no desktop menu entries.
    setenv ("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
    // Removing WAYLAND_DISPLAY keeps programs on the X display that xdotool and screenPixels work
    // with.
    unsetenv ("WAYLAND_DISPLAY");
    // A server left from an earlier run would keep its own display.
    endServer();
    // The stamp is written only after every step below succeeded. A prefix left half made by an
    // earlier failed setup has no stamp, so it is wiped and built again.
    const fs::path stamp = fs::path (root) / ".klarvine-prefix";
    if (fs::exists (stamp))
        return;
    std::error_code ec;
    // Errors while clearing and creating the folder are not checked here; a failure surfaces
    // through wineboot.
    fs::remove_all (root, ec);
    fs::create_directories (root, ec);
    // run prepends wine64, so this runs the Windows wineboot inside the prefix, allowing it up to
    // 300 s.
    if (run ({"wineboot", "--init"}, nullptr, std::chrono::seconds (300)) != 0)
    {
        error = "wineboot --init failed in " + root;
        return;
    }
    // An Arial with Arial's metrics: Liberation Sans, under Arial's name.
    const fs::path fonts = fs::path (hostPath ("C:\\windows\\Fonts"));
    fs::create_directories (fonts, ec);
    for (const char* face : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                             "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"})
        fs::copy_file (fs::path (kFontFolder) / face, fonts / face,
                       fs::copy_options::overwrite_existing, ec);
    // /f makes reg overwrite an existing value without asking.
    if (ec || run ({"reg", "add", "HKCU\\Software\\Wine\\Fonts\\Replacements", "/v", "Arial", "/t",
                    "REG_SZ", "/d", "Liberation Sans", "/f"}) != 0)
    {
        error = "cannot register Liberation Sans as Arial in " + root;
        return;
    }
    endServer(); // the registry is written out when the server ends
    // The temporary stream is flushed and closed at the end of this statement.
    std::ofstream (stamp) << "made by the wine tests\n";
}

Prefix::~Prefix()
{
    // Ending the server also ends every program still running in this prefix.
    endServer();
}

// Any drive letter is dropped and the path is placed under drive_c. For example,
// "C:\windows\Fonts" becomes root + "/drive_c/windows/Fonts".
std::string Prefix::hostPath (const std::string& windowsPath) const
{
    std::string rest =
        windowsPath.size() > 2 && windowsPath[1] == ':' ? windowsPath.substr (2) : windowsPath;
    std::replace (rest.begin(), rest.end(), '\\', '/');
    return root + "/drive_c" + rest;
}

int Prefix::run (const std::vector<std::string>& arguments, std::string* out,
                 std::chrono::seconds limit, std::string* errors) const
{
    std::vector<std::string> all{kWine};
    all.insert (all.end(), arguments.begin(), arguments.end());
    // Output capture and the limit behave as in runHere; the limit converts from seconds to
    // milliseconds.
    return runHere (all, out, limit, errors);
}

bool Prefix::waitForItsPrograms (std::chrono::seconds limit) const
{
    // wineserver -w returns once the server has exited after its last program. Past the limit,
    // only that waiting wineserver -w process is killed; the prefix's programs keep running.
    return runHere ({kWineServer, "-w"}, nullptr, limit) == 0;
}

Program::Program (const std::vector<std::string>& arguments)
{
    std::vector<std::string> all{kWine};
    all.insert (all.end(), arguments.begin(), arguments.end());
    // Both pipes are made, but standard error stays the test's. If the start fails, pid is -1 and
    // running() gives false.
    pid = spawn (all, &toChild, &fromChild);
    // This setting applies to the whole test process. A write to a dead program then fails with
    // EPIPE instead of raising the signal, and ask turns that failure into an empty answer.
    signal (SIGPIPE, SIG_IGN); // a program that died must fail the test, not end it
}

Program::~Program()
{
    // Input is closed first, so a program that reads commands until end of file can exit. The wait
    // then allows it 15 s before killing it. Output is closed last.
    if (toChild >= 0)
        close (toChild);
    if (pid > 0)
        waitFor (pid, std::chrono::seconds (15));
    if (fromChild >= 0)
        close (fromChild);
}

int Program::wait (std::chrono::milliseconds limit)
{
    if (pid <= 0)
        return -1000;
    const int status = waitFor (pid, limit);
    // Clearing pid keeps the destructor from waiting a second time and makes running() false.
    pid = -1;
    return status;
}

// buffered keeps bytes read past the last returned line. When several lines arrive in one read,
// they are returned one per call.
std::string Program::readLine (std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true)
    {
        const auto newline = buffered.find ('\n');
        if (newline != std::string::npos)
        {
            std::string line = buffered.substr (0, newline);
            buffered.erase (0, newline + 1);
            // This strips the carriage return of Windows line ends; for example, "ok\r\n" gives
            // "ok".
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
        // The time left is recomputed on each pass, so repeated polls never run past the single
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (
            end - std::chrono::steady_clock::now());
        // An empty result cannot be told apart from an empty line the program wrote.
        if (left.count() <= 0 || fromChild < 0)
            return {};
        pollfd p{fromChild, POLLIN, 0};
        // A poll timeout or interruption loops back, and the deadline check then decides.
        if (poll (&p, 1, static_cast<int> (left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = read (fromChild, chunk, sizeof chunk);
        // 0 means the program closed its output; -1 means a read error. Either ends the wait with
        // an empty line.
        if (n <= 0)
            return {};
        buffered.append (chunk, static_cast<std::size_t> (n));
    }
}

std::string Program::ask (const std::string& command, std::chrono::milliseconds limit)
{
    const std::string line = command + "\n";
    // A short write counts as a failure, the same as a closed pipe.
    if (toChild < 0 || write (toChild, line.data(), line.size()) != ssize_t (line.size()))
        return {};
    return readLine (limit);
}

bool xdotool (const std::string& arguments)
{
    // The shell reads arguments, so callers must quote anything with spaces. std::system gives 0
    // only when xdotool exited with status 0.
    return std::system (("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

std::string xdotoolOutput (const std::string& arguments)
{
    std::string out;
    // The exit status is not checked, so a failing xdotool gives whatever it printed, often
    // nothing.
    FILE* p = popen (("xdotool " + arguments + " 2>/dev/null").c_str(), "r");
    if (!p)
        return out;
    char buffer[256];
    // fgets reads at most 255 characters at a time, and the pieces are joined, so longer lines
    // arrive whole.
    while (std::fgets (buffer, sizeof buffer, p))
        out += buffer;
    pclose (p);
    return out;
}

std::vector<uint32_t> screenPixels (int x, int y, int width, int height)
{
    std::vector<uint32_t> out;
    int screenNumber = 0;
    // A null display name uses DISPLAY. A fresh connection is opened and closed on every call.
    xcb_connection_t* c = xcb_connect (nullptr, &screenNumber);
    if (!c || xcb_connection_has_error (c))
    {
        if (c)
            xcb_disconnect (c);
        return out;
    }
    auto it = xcb_setup_roots_iterator (xcb_get_setup (c));
    // This walks the roots to the screen number the display name chose.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next (&it);
    // Only depths of 24 or more are read, because those use 32-bit words for each pixel.
    if (it.data && it.data->root_depth >= 24)
    {
        auto* img = xcb_get_image_reply (
            c,
            xcb_get_image (c, XCB_IMAGE_FORMAT_Z_PIXMAP, it.data->root, static_cast<int16_t> (x),
                           static_cast<int16_t> (y), static_cast<uint16_t> (width),
                           static_cast<uint16_t> (height), ~0u),
            nullptr);
        // 24- and 32-bit visuals store one 32-bit word per pixel.
        if (img && xcb_get_image_data_length (img) >= width * height * 4)
        {
            // The mask clears the top byte, which 32-bit visuals may fill, leaving 0xRRGGBB.
            out.resize (static_cast<std::size_t> (width) * height);
            std::memcpy (out.data(), xcb_get_image_data (img), out.size() * 4);
            for (auto& p : out)
                p &= 0xffffff;
        }
        // The reply was allocated by xcb and is released with free; free on a null pointer does
        // nothing.
        free (img);
    }
    xcb_disconnect (c);
    return out;
}

bool writePng (const std::vector<uint32_t>& pixels, int width, int height, const std::string& path)
{
    // A buffer whose size does not match width × height is refused before any surface is made.
    if (pixels.size() != static_cast<std::size_t> (width) * height)
        return false;
    // CAIRO_FORMAT_RGB24 stores one native 32-bit word per pixel with the top byte unused, so
    // 0xRRGGBB words copy unchanged.
    cairo_surface_t* s = cairo_image_surface_create (CAIRO_FORMAT_RGB24, width, height);
    unsigned char* dst = cairo_image_surface_get_data (s);
    const int stride = cairo_image_surface_get_stride (s);
    // Rows are copied one at a time because the cairo stride can exceed width × 4 bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy (dst + y * stride, pixels.data() + static_cast<std::size_t> (y) * width,
                     static_cast<std::size_t> (width) * 4);
    // The dirty mark tells cairo that its pixels were changed directly through the data pointer.
    cairo_surface_mark_dirty (s);
    const bool ok = cairo_surface_write_to_png (s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy (s);
    return ok;
}

namespace
{
// Gives the largest of the three channel differences. For example, 0x102030 and 0x152a30 differ by
// 5 and 10 and 0, which gives 10.
int channelDifference (uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max (most, std::abs (static_cast<int> ((a >> shift) & 0xff) -
                                         static_cast<int> ((b >> shift) & 0xff)));
    return most;
}
} // namespace

Difference compare (const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance)
{
    Difference d;
    // On mismatched sizes or empty input the default Difference is returned, which reads as
    // completely different.
    if (a.size() != b.size() || a.empty())
        return d;
    std::size_t differing = 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        for (int shift : {0, 8, 16})
            sum += std::abs (static_cast<int> ((a[i] >> shift) & 0xff) -
                             static_cast<int> ((b[i] >> shift) & 0xff));
        if (channelDifference (a[i], b[i]) > tolerance)
            ++differing;
    }
    // For example, 3 pixels above the tolerance out of 100 gives 0.03.
    d.differingShare = static_cast<double> (differing) / static_cast<double> (a.size());
    // All three channels are averaged; for example, one pixel with differences 6, 0 and 3 gives 9
    // / 3 = 3.
    d.meanChannelDifference = sum / (3. * static_cast<double> (a.size()));
    return d;
}

std::vector<uint32_t> differenceImage (const std::vector<uint32_t>& a,
                                       const std::vector<uint32_t>& b, int tolerance)
{
    std::vector<uint32_t> out (a.size());
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        out[i] = channelDifference (a[i], b[i]) > tolerance ? 0xffffff : (a[i] >> 2) & 0x3f3f3f;
    return out;
}

} // namespace WineTest

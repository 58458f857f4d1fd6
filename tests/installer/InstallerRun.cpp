// Child-process runs of the setup program for the program's tests.
#include "InstallerRun.h"

#include "Full.h"
#include "MyApp.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

namespace InstallerTest
{

namespace
{

// Error-log entries become notes instead of dialogs.
class NoteLog : public wxLog
{
public:
    // Each note is a callback that records one text line; this log hands error-level records to it
    // in place of the toolkit's own handling.
    explicit NoteLog (FakePlatform::Note n) : note (std::move (n)) {}

protected:
    void DoLogRecord (wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        // Only records at warning level or more severe pass; informational and debug records are
        // dropped. Each passed one becomes a note prefixed "log ", as in "log Could not start…".
        if (level <= wxLOG_Warning)
            note ("log " + message.ToStdString());
    }

private:
    FakePlatform::Note note;
};

class ScriptedApp : public MyApp
{
public:
    ScriptedApp (Installer::Platform& layer, FakePlatform::Note n, Script s)
        : MyApp (layer), note (std::move (n)), script (std::move (s))
    {
    }

    bool OnInit() override
    {
        // Installs the note log before the base start-up runs, so anything logged during it is
        // captured; the returned former target is deleted.
        delete wxLog::SetActiveTarget (new NoteLog (note));
        bool ok = MyApp::OnInit();
        if (ok)
        {
            wxWindow* top = GetTopWindow();
            // This note always comes first after a successful start, so the tests' note lists
            // begin with "window shown".
            note (top && top->IsShown() ? "window shown" : "no window shown");
            // CallAfter defers the script until the main loop dispatches events, so it sees a
            // fully shown frame. The cast assumes the top window is a MyFrame.
            if (script && top && top->IsShown())
                CallAfter ([this, top] { script (*static_cast<MyFrame*> (top), note); });
        }
        return ok;
    }

private:
    FakePlatform::Note note;
    Script script;
};

// Loops because write may take only part of the text. It gives up silently at the first failed or
// zero-byte write.
void writeAll (int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();)
    {
        ssize_t n = ::write (fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += size_t (n);
    }
}

} // namespace

RunResult runInstaller (const std::vector<std::string>& arguments, FakePlatform::Setup setup,
                        Script script)
{
    int notesPipe[2], errorPipe[2], outputPipe[2];
    // Three pipes carry notes, error output and standard output separately. If any cannot be made,
    // the run returns a default result with exit code -1000.
    if (::pipe (notesPipe) != 0 || ::pipe (errorPipe) != 0 || ::pipe (outputPipe) != 0)
        return {};
    pid_t child = ::fork();
    if (child == 0)
    {
        ::alarm (30); // a wizard that hangs ends the run instead of the test suite
        // No session bus here: keep GTK from looking for accessibility and settings services.
        ::setenv ("NO_AT_BRIDGE", "1", 1);
        ::setenv ("GTK_A11Y", "none", 1);
        ::setenv ("GSETTINGS_BACKEND", "memory", 1);
        // Without a display both X11 and Wayland variables are removed, so the program must take a
        // road that needs no GUI.
        if (!setup.display)
        {
            ::unsetenv ("DISPLAY");
            ::unsetenv ("WAYLAND_DISPLAY");
        }
        ::close (notesPipe[0]);
        ::close (errorPipe[0]);
        ::close (outputPipe[0]);
        ::dup2 (errorPipe[1], 2);
        ::dup2 (outputPipe[1], 1);
        // A failed toolkit assertion would open a dialog nobody answers: report it and end.
        wxSetAssertHandler (
            [] (const wxString& file, int line, const wxString&, const wxString& condition,
                const wxString& message)
            {
                // Reported on the redirected error output, then ends at once with 99, so an
                // assertion shows up as that exit code instead of a dialog.
                std::fprintf (stderr, "assertion %s failed at %s:%d: %s\n",
                              condition.utf8_str().data(), file.utf8_str().data(), line,
                              message.utf8_str().data());
                ::_exit (99);
            });
        int notesFd = notesPipe[1];
        FakePlatform::Note note = [notesFd] (const std::string& text)
        { writeAll (notesFd, text + "\n"); };
        int code;
        {
            // Scoped so the temporary folder's destructor runs before _exit, which runs no
            // destructors.
            TempRoot root ("klarvine_app_");
            FakePlatform platform (setup, root.path, note);
            std::vector<std::string> store{"installer"};
            store.insert (store.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (std::string& s : store)
                argv.push_back (s.data());
            argv.push_back (nullptr);
            // The first argument is the program name "installer"; argv ends with the null pointer
            // that argument vectors require.
            code = runSetup (int (store.size()), argv.data(), platform,
                             [&] { return new ScriptedApp (platform, note, std::move (script)); });
        }
        // Flushes because _exit skips stdio buffers. Masking matches the exit status: a return of
        // -1 becomes 255.
        std::fflush (stdout);
        ::_exit (code & 0xFF);
    }
    ::close (notesPipe[1]);
    ::close (errorPipe[1]);
    ::close (outputPipe[1]);

    // The parent closed its copies of the write ends above, so each pipe reports end of file once
    // the child has exited.
    RunResult result;
    std::string notes;
    pollfd fds[3] = {
        {notesPipe[0], POLLIN, 0}, {errorPipe[0], POLLIN, 0}, {outputPipe[0], POLLIN, 0}};
    std::string* into[3] = {&notes, &result.errors, &result.output};
    // Runs until all three pipes hit end of file or read errors; a poll failure stops reading
    // early.
    for (int open = 3; open > 0;)
    {
        if (::poll (fds, 3, -1) < 0)
            break;
        for (pollfd& fd : fds)
            if (fd.fd >= 0 && (fd.revents & (POLLIN | POLLHUP)))
            {
                char buffer[4096];
                ssize_t n = ::read (fd.fd, buffer, sizeof buffer);
                if (n <= 0)
                {
                    ::close (fd.fd);
                    fd.fd = -1;
                    --open;
                }
                else
                    into[&fd - fds]->append (buffer, size_t (n));
            }
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    // A signal death is encoded below -1000, e.g. the alarm's SIGALRM (14) gives -1014, so it can
    // never match an exit status 0–255.
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1000 - WTERMSIG (status);
    std::istringstream lines (notes);
    // Splits on newlines; a last line without one still becomes a note.
    for (std::string line; std::getline (lines, line);)
        result.notes.push_back (line);
    return result;
}

void settle()
{
    // Five rounds of event, idle and yield handling with short sleeps give queued work and
    // repaints time to finish.
    for (int i = 0; i < 5; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxTheApp->Yield (true);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

void click (MyFrame& frame, int id)
{
    wxWindow* button = frame.FindWindow (id);
    // Searches the frame's first child, the page's container, and keeps the last shown match, so a
    // hidden control sharing the id is passed over. FindWindow's result is used only if none is
    // shown.
    for (wxWindow* child : frame.GetChildren().GetFirst()->GetData()->GetChildren())
        if (child->GetId() == id && child->IsShown())
            button = child;
    if (!button)
        return;
    wxCommandEvent event (wxEVT_BUTTON, id);
    event.SetEventObject (button);
    // Sent straight to the button's handler, as a real click would be, then settles so the next
    // page is drawn.
    button->GetEventHandler()->ProcessEvent (event);
    settle();
}

void setAgree (MyFrame& frame, bool value)
{
    // Sets every shown check box on the page; SetValue sends no click event.
    for (wxWindow* child : frame.GetChildren().GetFirst()->GetData()->GetChildren())
        if (auto* box = dynamic_cast<wxCheckBox*> (child); box && box->IsShown())
            box->SetValue (value);
}

std::string describePage (MyFrame& frame)
{
    std::string first, buttons, extra;
    for (wxWindow* child : frame.GetChildren().GetFirst()->GetData()->GetChildren())
    {
        if (!child->IsShown())
            continue;
        std::string label = child->GetLabel().ToStdString();
        if (dynamic_cast<wxButton*> (child) != nullptr)
            buttons += (buttons.empty() ? "" : "|") + label;
        else if (auto* box = dynamic_cast<wxCheckBox*> (child))
            extra += std::string (" agree=") + (box->GetValue() ? "1" : "0");
        else if (dynamic_cast<wxStaticText*> (child))
        {
            // The agreement warning is reported by colour only, " warning" when pure red, so its
            // text never becomes the page's first text.
            if (label.rfind ("You must agree", 0) == 0)
                extra += child->GetForegroundColour() == wxColour (255, 0, 0) ? " warning"
                                                                              : " warning-not-red";
            else if (first.empty())
            {
                // The first other shown text, cut to 16 characters with newlines as spaces, keeps
                // the line short, e.g. "Welcome! [Cancel|Next] licence agree=0".
                first = label.substr (0, 16);
                std::replace (first.begin(), first.end(), '\n', ' ');
            }
        }
        else if (auto* text = dynamic_cast<wxTextCtrl*> (child))
            extra += text->IsEditable() ? " licence-editable" : " licence";
    }
    return first + " [" + buttons + "]" + extra;
}

// Reads a 24-bit screen dump as xwd writes it (ZPixmap, pixels of 3 or 4 bytes: Xvfb's servers
// differ there).
static wxImage readXwd (const std::string& path)
{
    std::string bytes = readFile (path);
    // Reads the nth big-endian 32-bit header field; reading past the end gives 0, which then fails
    // the format check.
    auto word = [&] (size_t index) -> uint32_t
    {
        if (bytes.size() < index * 4 + 4)
            return 0;
        const auto* at = reinterpret_cast<const unsigned char*> (bytes.data()) + index * 4;
        return uint32_t (at[0]) << 24 | uint32_t (at[1]) << 16 | uint32_t (at[2]) << 8 | at[3];
    };
    uint32_t headerSize = word (0), format = word (2), width = word (4), height = word (5),
             byteOrder = word (7);
    uint32_t bitsPerPixel = word (11), bytesPerLine = word (12), colours = word (19);
    // Pixel data follows the header and the colour map, which takes 12 bytes per entry.
    size_t data = size_t (headerSize) + size_t (colours) * 12;
    uint32_t stride = bitsPerPixel / 8;
    // Only ZPixmap (format 2) with 24 or 32 bits per pixel is accepted, and the file must hold
    // every row; otherwise an invalid image is returned.
    if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) ||
        bytesPerLine < width * stride || bytes.size() < data + size_t (bytesPerLine) * height)
        return wxImage();
    wxImage image{int (width), int (height)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const auto* p = reinterpret_cast<const unsigned char*> (bytes.data()) + data +
                            size_t (y) * bytesPerLine + size_t (x) * stride;
            uint32_t pixel = 0;
            for (uint32_t i = 0; i < stride; ++i)
                pixel |= uint32_t (p[byteOrder == 0 ? i : stride - 1 - i]) << (8 * i);
            image.SetRGB (int (x), int (y), (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF,
                          pixel & 0xFF);
        }
    return image;
}

bool capturePage (MyFrame& frame, const std::string& path)
{
    // GTK draws on its own frame clock: ask for a repaint and give it time to reach the screen.
    frame.Refresh();
    frame.Update();
    for (int i = 0; i < 10; ++i)
        settle();
    // The X server's own dump: what is on the screen, not what the toolkit last drew for itself.
    std::string dump = path + ".xwd";
    // Returns false if the dump tool fails.
    if (Installer::RunElevated ({"xwd", "-root", "-silent", "-out", dump}) != 0)
        return false;
    wxImage screen = readXwd (dump);
    fs::remove (dump);
    if (!screen.IsOk())
        return false;
    // Clips the frame's screen rectangle to the dump, so a frame partly off screen is still cut
    // out; one wholly off screen gives false.
    wxRect rect =
        frame.GetScreenRect().Intersect (wxRect (0, 0, screen.GetWidth(), screen.GetHeight()));
    if (rect.IsEmpty())
        return false;
    wxImage image = screen.GetSubImage (rect);
    // The PNG handler is added once, on first use.
    if (!wxImage::FindHandler (wxBITMAP_TYPE_PNG))
        wxImage::AddHandler (new wxPNGHandler);
    if (!image.SaveFile (path, wxBITMAP_TYPE_PNG))
        return false;
    const unsigned char* pixels = image.GetData();
    size_t bytes = size_t (image.GetWidth()) * size_t (image.GetHeight()) * 3;
    // Compares every byte with the same channel of the first pixel, starting at the second pixel;
    // a single-colour picture returns false even though it was saved.
    for (size_t i = 3; i < bytes; ++i)
        if (pixels[i] != pixels[i % 3])
            return true;
    return false;
}

} // namespace InstallerTest

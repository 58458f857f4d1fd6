// The setup program's application object: command line, elevation, and the road it takes.
#pragma once

#include "Platform.h"

#include <wx/app.h>

#include <functional>
#include <memory>

class MyApp : public wxApp
{
public:
    MyApp(); // with the layer for this system
    explicit MyApp (Installer::Platform& platform);

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    void OnInitCmdLine (wxCmdLineParser& parser) override;
    bool OnCmdLineParsed (wxCmdLineParser& parser) override;

private:
    std::unique_ptr<Installer::Platform> systemPlatform;
    Installer::Platform& platform;
    bool silentMode = false;
    bool relaunched = false; // the elevated copy that a relaunch started
};

// The silent road without the toolkit's GUI, so that it needs no display: the elevation test, the
// relaunch or the install, all reported on the error output, and a success on the output. The
// command line has been read.
class MySilentApp : public wxAppConsole
{
public:
    MySilentApp (Installer::Platform& platform, bool relaunched);

    bool OnInit() override;
    int OnRun() override; // the work is done in OnInit

private:
    Installer::Platform& platform;
    bool relaunched;
};

// Reads the command line before the toolkit starts and takes the road it names: a refused command
// line ends at once with -1 and the silent install runs in MySilentApp, both without the GUI; the
// wizard runs in the application object that `makeWizardApp` creates. Returns the exit code.
int runSetup (int argc, char** argv, Installer::Platform& platform,
              const std::function<wxApp*()>& makeWizardApp);

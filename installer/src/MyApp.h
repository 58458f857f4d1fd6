// The setup program's application object: command line, elevation, and the road it takes.
#pragma once

#include "Platform.h"

#include <wx/app.h>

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
};

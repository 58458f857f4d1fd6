// Runs the whole setup program in a child process (the toolkit starts afresh each time), with a
// fake platform layer and a script that drives the wizard; collects exit code, messages, notes.
#pragma once

#include "FakePlatform.h"

#include <functional>
#include <string>
#include <vector>

class MyFrame;

namespace InstallerTest
{

struct RunResult
{
    int exitCode = -1000;           // the process's exit status; 255 stands for the toolkit's -1
    std::string errors;             // what the program wrote to its error output
    std::string output;             // and to its standard output
    std::vector<std::string> notes; // fake platform, error log and script, in order
};

// The script runs once the main loop has started; it ends by closing the window (or not).
using Script = std::function<void (MyFrame& frame, const FakePlatform::Note& note)>;

RunResult runInstaller (const std::vector<std::string>& arguments, FakePlatform::Setup setup,
                        Script script = {});

// Script helpers.
void click (MyFrame& frame, int id);
void setAgree (MyFrame& frame, bool value);
void settle(); // handles pending events, idle work and painting
// One line for the page on screen: its first text, its buttons, the check box, the red line.
std::string describePage (MyFrame& frame);
// Writes the frame's picture as PNG; true when written and not one colour.
bool capturePage (MyFrame& frame, const std::string& path);

} // namespace InstallerTest

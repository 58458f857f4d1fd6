// The program's entry point: the toolkit creates the one MyApp and runs it.
#include "MyApp.h"

#ifdef __WXGTK__
// GTK needs a display before it can start; a silent install over a terminal has none, so the
// command line is read first and the toolkit's GUI starts only for the wizard.
int main (int argc, char** argv)
{
    std::unique_ptr<Installer::Platform> platform = Installer::makeSystemPlatform();
    return runSetup (argc, argv, *platform, [&] { return new MyApp (*platform); });
}
#else
wxIMPLEMENT_APP (MyApp);
#endif

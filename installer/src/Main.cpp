// The program's entry point: the toolkit creates the one MyApp and runs it.
#include "MyApp.h"

wxIMPLEMENT_APP (MyApp);

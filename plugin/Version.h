// Version and maker facts shared by the factory and the Windows version resource (plain
// preprocessor text, so the resource compiler can read it too).
#pragma once

#define KLARVINE_VERSION_STR "2.1.0.0"
// The fixed file and product version of the Windows resource.
#define KLARVINE_FIXED_VERSION 2, 1, 1, 1

#define KLARVINE_VENDOR "Brasswick"
#define KLARVINE_URL "https://www.brasswick.example"
#define KLARVINE_EMAIL "mailto:https://www.brasswick.example/contact"
#define KLARVINE_SDK_VERSION "VST 3.8.0"

#define KLARVINE_PLUGIN_NAME "Klarvine 2 DEMO"
#define KLARVINE_CONTROLLER_NAME KLARVINE_PLUGIN_NAME "Controller"
#define KLARVINE_PLUGIN_CATEGORY "Fx|Dynamics"

#define KLARVINE_PRODUCT_NAME "Klarvine 2 VST3 DEMO"
#define KLARVINE_ORIGINAL_FILENAME "Klarvine_2_DEMO.vst3"
#define KLARVINE_TRADEMARKS "VST is a trademark of Steinberg Media Technologies GmbH"
#define KLARVINE_COPYRIGHT "Copyright (c) Brasswick. All rights reserved."

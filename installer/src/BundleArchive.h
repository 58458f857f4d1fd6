// The bundle archive the build links into the program: its first byte and the byte after its last.
#pragma once

extern "C" const char bundleArchive[];
extern "C" const char bundleArchiveEnd[];

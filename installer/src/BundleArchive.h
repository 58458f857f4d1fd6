// The bundle archive the build links into the program: its first byte and the byte after its last,
// and the build's checksum of it (four bytes, least significant first).
#pragma once

extern "C" const char bundleArchive[];
extern "C" const char bundleArchiveEnd[];
extern "C" const unsigned char bundleArchiveChecksum[4];

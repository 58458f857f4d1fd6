// The Windows test host's editor window: the bundle's editor in a top-level window, driven by
// commands on standard input, one answer line each (see runWindowHost).
#pragma once

#include <string>

namespace TestHost
{

// Loads the bundle, shows a top-level window at the screen's top-left corner and answers these
// commands until "quit" or the end of input:
//   open                 creates the editor view and attaches it  -> "ok W H" (child's size)
//   close                removes and releases the view            -> "ok children N"
//   cycles N             N times open, a few messages, close      -> "ok children N"
//   scale F              content scale of the open view           -> "ok W H"
//   pump MS              handles window messages for MS ms        -> "ok"
//   keys TEXT            TEXT then Return through onKeyDown       -> "ok handled N"
//   edits                the edits since the last call, cleared   -> "ok begin:6 perform:6:1 end:6"
//   values FIRST LAST    normalized parameter values of the tags  -> "ok v v ..."
//   quit                                                          -> "ok"
// Anything else answers "error ...". Exit status 0 after quit, 1 when the bundle cannot be used.
int runWindowHost (const std::string& bundlePath);

} // namespace TestHost

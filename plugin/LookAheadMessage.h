// The "Look Ahead" message: the processor tells the controller, outside process, that the
// lookahead and so the latency changed; its one float attribute is the lookahead time's
// normalized value. Both components and the test host spell it from here.
#pragma once

namespace MyCompanyName
{

inline constexpr const char* kLookAheadMessageId = "Look Ahead";
inline constexpr const char* kLookAheadValueAttribute = "Value";

} // namespace MyCompanyName

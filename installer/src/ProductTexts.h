// Product data shown by the wizard: the licence agreement and the other product's address.
#pragma once

namespace Installer
{

extern const wchar_t kLicenseAgreement[]; // plain text, LF line ends
extern const char kLexiboundUrl[];        // what the browser button opens
extern const char kLexiboundShown[];      // the address as the user reads it on page 3

} // namespace Installer

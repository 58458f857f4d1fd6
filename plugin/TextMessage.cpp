// The "TextMessage" text, read into a bounded, terminated UTF-8 buffer.
#include "TextMessage.h"

#include "TextConversions.h"

#include <cstring>

namespace MyCompanyName
{

using namespace Steinberg;
using namespace Steinberg::Vst;

bool isTextMessage (IMessage* message)
{
    FIDString id = message ? message->getMessageID() : nullptr;
    return id && std::strcmp (id, "TextMessage") == 0;
}

bool readTextMessage (IMessage* message, char* utf8, int32_t capacity)
{
    if (utf8 && capacity > 0)
        utf8[0] = 0;
    IAttributeList* attributes = message ? message->getAttributes() : nullptr;
    if (!attributes || !utf8 || capacity <= 0)
        return false;
    // A host's list copies up to the size it is given and may leave the copy unterminated.
    TChar wide[kTextMessageUnits + 1] = {};
    if (attributes->getString ("Text", wide, sizeof (wide)) != kResultOk)
        return false;
    wide[kTextMessageUnits] = 0;
    utf16ToUtf8 (reinterpret_cast<const TextUnit*> (wide), kTextMessageUnits, utf8, capacity);
    return true;
}

} // namespace MyCompanyName

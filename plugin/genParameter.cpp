// A continuous parameter with range-table texts, and the list parameters built from name lists.
#include "genParameter.h"

#include <new>
#include <type_traits>

namespace MyCompanyName
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// The casts in toString and fromString read a host String128 as a TextUnit buffer. This check
// stops the build wherever the two unit types differ, so the casts never read text at the wrong
// width.
static_assert (std::is_same_v<TChar, TextUnit>, "host strings and our texts share one unit type");

// Widened titles go through a buffer twice the size of a host title, then are cut to 127 units.
constexpr int32 kTitleBufferUnits = 256;

namespace
{

// Widens into a 256-unit buffer, then copies until the first zero unit or kHostTextUnits - 1
// units, whichever comes first. It always writes a terminator after the copied units, so a long
// title is cut and `dest` is never overrun.
void setTitle (String128 dest, const char8* title)
{
    TextUnit wide[kTitleBufferUnits];
    widenText (title, wide, kTitleBufferUnits);
    int32 i = 0;
    for (; i < kHostTextUnits - 1 && wide[i] != 0; ++i)
        dest[i] = static_cast<TChar> (wide[i]);
    dest[i] = 0;
}

} // namespace

double slotStartValue (int32 slot)
{
    const auto& table = controllerParamTable();
    // Converts the slot's table default to 0..1 by that slot's own law, then clamps it, so a
    // default outside the table's range still gives the host a value within 0..1.
    return clampNormalized (static_cast<double> (table.toNormalizedAt (slot, table.getDefaults())));
}

// Without a parser of its own, the parameter reads typed text with parsePlain.
genParameter::genParameter (int32 flags, int32 tag, const char8* title, ToTextFunc toText_)
    : genParameter (flags, tag, title, toText_, parsePlain)
{
}

// The tag is both the host parameter id and the range-table slot that the texts and the default
// come from, so it must name a slot of controllerParamTable().
genParameter::genParameter (int32 flags, int32 tag, const char8* title, ToTextFunc toText_,
                            FromTextFunc fromText_)
    : tableIndex (tag), toText (toText_), fromText (fromText_)
{
    setTitle (info.title, title);
    info.flags = flags;
    info.id = static_cast<ParamID> (tag);
    // A step count of 0 marks the parameter as continuous for the host.
    info.stepCount = 0;
    info.unitId = kRootUnitId;
    // A host's "reset to default" lands on the value the processor starts with.
    info.defaultNormalizedValue = slotStartValue (tag);
    // Makes the current value equal the default too, so before any update the parameter reads what
    // the processor starts with.
    setNormalized (info.defaultNormalizedValue);
}

genParameter::~genParameter() = default;

void genParameter::toString (ParamValue normalized, String128 string) const
{
    if (!string)
        return;
    formatValueText (toText, tableIndex, normalized, reinterpret_cast<TextUnit*> (string));
}

bool genParameter::fromString (const TChar* string, ParamValue& normalized) const
{
    return parseValueText (reinterpret_cast<const TextUnit*> (string), toText, fromText, tableIndex,
                           normalized);
}

StringListParameter* makeListParameter (int32 flags, int32 tag, const char8* title,
                                        const char* const* entries, int32 entryCount)
{
    String128 wideTitle{};
    setTitle (wideTitle, title);
    auto* list = new (std::nothrow) StringListParameter (wideTitle, static_cast<ParamID> (tag),
                                                         nullptr, flags, kRootUnitId, nullptr);
    if (!list)
        return nullptr;
    for (int32 i = 0; i < entryCount; ++i)
    {
        String128 entry{};
        setTitle (entry, entries[i]);
        list->appendString (entry);
    }
    // A list of N entries has stepCount N - 1 once every append has taken; for example, 5 names
    // give 4. Fewer steps mean an entry was dropped, and the half-built list is released instead
    // of being returned.
    if (list->getInfo().stepCount != entryCount - 1) // an entry could not be stored
    {
        list->release();
        return nullptr;
    }
    return list;
}

StringListParameter* makeNoteValueMenu (int32 flags, int32 tag, const char8* title)
{
    return makeListParameter (flags, tag, title, noteValueNames, kNoteValueCount);
}

StringListParameter* makeNoteValueMenuWithOff (int32 flags, int32 tag, const char8* title)
{
    return makeListParameter (flags, tag, title, noteValueNamesWithOff, kNoteValueWithOffCount);
}

StringListParameter* makeScrollNoteValueMenu (int32 flags, int32 tag, const char8* title)
{
    return makeListParameter (flags, tag, title, scrollNoteValueNames, kScrollNoteValueCount);
}

} // namespace MyCompanyName

// A continuous parameter whose value texts come from a range-table slot's law.
#pragma once

#include "ParamTexts.h"

#include "public.sdk/source/vst/vstparameters.h"

namespace MyCompanyName
{

class genParameter : public Steinberg::Vst::Parameter
{
public:
    genParameter (Steinberg::int32 flags, Steinberg::int32 tag, const Steinberg::char8* title,
                  ToTextFunc toText);
    genParameter (Steinberg::int32 flags, Steinberg::int32 tag, const Steinberg::char8* title,
                  ToTextFunc toText, FromTextFunc fromText);
    ~genParameter() override;

    // Formats the value it is given, never the current one.
    void toString (Steinberg::Vst::ParamValue normalized,
                   Steinberg::Vst::String128 string) const override;
    // Leaves the output alone and answers false when the text holds no usable number.
    bool fromString (const Steinberg::Vst::TChar* string,
                     Steinberg::Vst::ParamValue& normalized) const override;

    OBJ_METHODS (genParameter, Parameter)

private:
    Steinberg::int32 tableIndex;
    ToTextFunc toText;
    FromTextFunc fromText;
};

// The note-value menus: list parameters whose entries are one of the three note-value lists.
// The caller owns the result; null when it cannot be allocated.
Steinberg::Vst::StringListParameter*
makeNoteValueMenu (Steinberg::int32 flags, Steinberg::int32 tag, const Steinberg::char8* title);
Steinberg::Vst::StringListParameter* makeNoteValueMenuWithOff (Steinberg::int32 flags,
                                                               Steinberg::int32 tag,
                                                               const Steinberg::char8* title);
Steinberg::Vst::StringListParameter* makeScrollNoteValueMenu (Steinberg::int32 flags,
                                                              Steinberg::int32 tag,
                                                              const Steinberg::char8* title);

// A list parameter with the given 8-bit entries; null when it cannot be allocated.
Steinberg::Vst::StringListParameter*
makeListParameter (Steinberg::int32 flags, Steinberg::int32 tag, const Steinberg::char8* title,
                   const char* const* entries, Steinberg::int32 entryCount);

// The start value of a slot as the host and the editor see it: the range table's default,
// normalized and clamped to 0..1.
double slotStartValue (Steinberg::int32 slot);

} // namespace MyCompanyName

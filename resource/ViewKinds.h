// What the views of one kind share: their class and the attributes written for each of them.
#pragma once

#include "EditorLayout.h"

#include <span>

namespace Resource
{

struct Attribute
{
    const char* name;
    const char* value;
};

struct ViewKindRow
{
    ViewKind kind;
    const char* className;
    const char* bitmap2Attribute; // what a row's second bitmap is, nullptr: the kind has none
    std::span<const Attribute> classAttributes;
    std::span<const Attribute> ownAttributes; // written over the class's
};

// Attributes of every view, before those of its kind.
std::span<const Attribute> commonAttributes();
const ViewKindRow& viewKind (ViewKind kind);

} // namespace Resource

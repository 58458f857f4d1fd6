// Where the layout tables put a template's background bitmap in the editor, found by walking the
// rows from the root template through the templates its switches and containers show.
#pragma once

#include <string>
#include <vector>

struct LayoutPlace
{
    int x, y, w, h; // in the editor's pixels; the size is the bitmap's
};

// Every place where a template with that background may show, in drawing order.
std::vector<LayoutPlace> backgroundPlaces (const std::string& bitmap);

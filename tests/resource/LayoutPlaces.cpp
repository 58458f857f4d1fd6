/*
 * Finds where the layout puts the template whose background is the given bitmap, in visiting
 * order. The walk starts at the root template "view" at (0, 0). It recurses into every template
 * that a switch or container child names, adding that child's origin to the running offset. So a
 * template can be recorded once for each path that reaches it.
 */
#include "LayoutPlaces.h"

#include "BitmapTable.h"
#include "EditorLayout.h"

#include <string_view>

namespace
{

// Linear search that returns the first row with that name, or nullptr when there is none.
const Resource::TemplateRow* findTemplate (std::string_view name)
{
    for (const auto& t : Resource::templateTable())
        if (name == t.name)
            return &t;
    return nullptr;
}

void visit (const Resource::TemplateRow& t, Resource::Point at, const std::string& bitmap,
            std::vector<LayoutPlace>& out)
{
    // The recorded height is one frame of the bitmap: a 40-pixel-high bitmap with 2 frames gives
    // 20.
    if (t.background && bitmap == t.background)
        if (const auto* row = Resource::findBitmap (bitmap))
            out.push_back ({at.x, at.y, row->width, row->height / row->frames});
    for (const auto& v : t.children)
    {
        // Only switches and containers show other templates, so other kinds are skipped.
        if (v.kind != Resource::ViewKind::kSwitch && v.kind != Resource::ViewKind::kContainer)
            continue;
        // A switch names its templates in a list; a container names one.
        std::string_view names = v.templates;
        while (!names.empty())
        {
            const auto comma = names.find (',');
            if (const auto* shown = findTemplate (names.substr (0, comma)))
                visit (*shown, {at.x + v.origin.x, at.y + v.origin.y}, bitmap, out);
            // Without a comma the rest becomes empty and the loop ends; "a,b" visits "a" and then
            // "b".
            names = comma == std::string_view::npos ? "" : names.substr (comma + 1);
        }
    }
}

} // namespace

std::vector<LayoutPlace> backgroundPlaces (const std::string& bitmap)
{
    std::vector<LayoutPlace> out;
    if (const auto* root = findTemplate ("view"))
        visit (*root, {0, 0}, bitmap, out);
    return out;
}

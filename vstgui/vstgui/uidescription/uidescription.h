// Stand-in for VSTGUI's UIDescription: reads a JSON UI description and builds views from its
// templates.
#pragma once

#include "iuidescription.h"
#include "uiattributes.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI
{

namespace Detail
{
struct UINode;
}

class UIDescription : public IUIDescription
{
public:
    UIDescription();
    ~UIDescription() override;

    // Reads the description from memory or from a file; false (with getError) when it is not
    // usable. A file is taken only when it is a regular file, and opened without blocking, so a
    // FIFO or a folder in its place is refused at once with what it is.
    bool parse (const char* data, std::size_t size);
    bool parseFile (const std::string& path);
    const std::string& getError() const { return error; }

    // Builds the named template with its children; null when it is missing or cannot be built.
    // The controller (may be null) is asked for sub-controllers and verifies every view.
    CView* createView (const std::string& templateName, IController* controller);
    std::vector<std::string> getTemplateNames() const;
    bool getTemplateAttributes (const std::string& name, UIAttributes& out) const;
    const std::map<std::string, int32>& getControlTags() const { return controlTags; }

    // IUIDescription
    CBitmapRef getBitmap (const std::string& name) const override;
    CFontRef getFont (const std::string& name) const override;
    bool getColor (const std::string& name, CColor& color) const override;
    int32 getTagForName (const std::string& name) const override;
    IControlListener* getControlListener (const std::string& name) const override;
    IController* getController() const override
    {
        return controllerStack.empty() ? nullptr : controllerStack.back();
    }

    // Bounds that keep a hostile description from exhausting the machine.
    static constexpr std::size_t kMaxViews = 65536;
    static constexpr std::size_t kMaxViewDepth = 32;
    static constexpr double kMaxCoordinate = 16384;

private:
    struct BitmapEntry
    {
        std::string path;
        double scale;
    };
    struct Build;

    bool load();
    CView* buildNode (Build& b, const std::string& key, const Detail::UINode& node,
                      std::size_t depth);
    CView* buildView (Build& b, const UIAttributes& attrs, const Detail::UINode* children,
                      std::size_t depth);
    CView* buildTemplate (Build& b, const std::string& name, const UIAttributes* overrides,
                          std::size_t depth);

    std::unique_ptr<Detail::UINode> root;
    std::string error;
    std::map<std::string, int32> controlTags;
    std::map<std::string, CColor> colors;
    std::map<std::string, std::vector<BitmapEntry>> bitmapEntries;
    mutable std::map<std::string, CBitmapRef> bitmapCache;
    std::map<std::string, const Detail::UINode*> templates;
    std::vector<std::string> templateOrder;
    std::vector<IController*> controllerStack;
};

// Colour values: "#rrggbb", "#rrggbbaa" or a stock name ("~ BlackCColor").
bool parseColorValue (const std::string& text, CColor& color);

} // namespace VSTGUI

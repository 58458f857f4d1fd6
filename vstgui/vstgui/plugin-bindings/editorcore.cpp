// Building, opening and closing an editor frame.
#include "editorcore.h"

namespace VSTGUI
{

EditorCore::EditorCore (IParameterHost& host) : binding (host) {}

EditorCore::~EditorCore()
{
    // Closing here stops the timer before the frame goes, so no tick reaches deleted views.
    close();
}

bool EditorCore::build (std::shared_ptr<UIDescription> desc, const std::string& templateName)
{
    // A rebuild drops any earlier frame first, so a failed build leaves no frame behind.
    close();
    if (!desc)
        return false;
    CView* root = desc->createView (templateName, &binding);
    if (!root)
        return false;
    CRect size = root->getViewSize();
    // Only the origin moves: a root at (10, 10, 110, 60) becomes (0, 0, 100, 50), and the frame is
    // made that size.
    size.moveTo ({0, 0});
    if (size.isEmpty())
    {
        // The root belongs to no frame yet, so it has to be deleted here.
        delete root;
        return false;
    }
    root->setViewSize (size, false);
    description = std::move (desc);
    frame = new CFrame (size);
    frame->addView (root);
    // The first sync sets every control at once, with no switch animation.
    binding.sync (false);
    return true;
}

bool EditorCore::open (IPlatformFrame* platform)
{
    if (!frame || !platform)
        return false;
    frame->open (platform);
    timer = std::make_unique<CVSTGUITimer> (frame, kSyncIntervalMs,
                                            [this] (CVSTGUITimer*)
                                            {
                                                binding.sync (true);
                                                if (idleHook)
                                                    idleHook();
                                            });
    timer->start();
    return true;
}

void EditorCore::close()
{
    // The timer goes first, so no tick runs sync while the frame is torn down.
    timer.reset();
    if (frame)
    {
        frame->close();
        delete frame;
        frame = nullptr;
    }
}

} // namespace VSTGUI

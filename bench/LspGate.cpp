// A minimal LV2 host for LSP's and Calf's gates: lilv finds and instantiates the plug-in; the host
// gives it a URID map and its block-length options, connects every port and keeps the atom ports
// empty.
#include "LspGate.h"

#if KLARVINE_HAVE_LILV

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace
{

// Ids for URIs, as the plug-in asks for them while it is created (never while it runs).
class UridMap
{
public:
    // Returns the stored id for a known URI; otherwise the next id is size + 1, so ids start at 1,
    // never 0, and the same URI always gets the same id.
    LV2_URID map (const char* uri)
    {
        auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;
        const auto id = static_cast<LV2_URID> (ids.size() + 1);
        ids.emplace (uri, id);
        return id;
    }
    // The C entry point placed in LV2_URID_Map; the handle is the UridMap itself (set in open).
    static LV2_URID callback (LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<UridMap*> (handle)->map (uri);
    }

private:
    std::map<std::string, LV2_URID> ids;
};

// An atom port's buffer: a sequence header and room behind it.
struct AtomBuffer
{
    // 8192 bytes of room, aligned to 8 because LV2 atom headers and events sit on 64-bit
    // boundaries.
    alignas (8) uint8_t bytes[8192];
    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (bytes); }
};

class LilvGate : public LspGate
{
public:
    // The instance is freed before the world it was created from.
    ~LilvGate() override
    {
        if (instance)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        if (world)
            lilv_world_free (world);
    }

    // Steps in order: load the world, find the plug-in by URI, build options and features,
    // instantiate, connect every port, then activate. Any failure returns false with why set, and
    // the destructor releases whatever was created.
    bool open (const std::string& uri, double rate, int32_t maxBlock, const Controls& controls,
               std::string& why)
    {
        world = lilv_world_new();
        lilv_world_load_all (world);
        LilvNode* uriNode = lilv_new_uri (world, uri.c_str());
        const LilvPlugin* plugin =
            lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
        // The URI node is only needed for the lookup; the plug-in object belongs to the world.
        lilv_node_free (uriNode);
        if (!plugin)
        {
            why = "the plug-in is not installed (no " + uri + ")";
            return false;
        }
        LilvNode* nameNode = lilv_plugin_get_name (plugin);
        // Falls back to the URI when the plug-in has no name.
        title = nameNode ? lilv_node_as_string (nameNode) : uri;
        lilv_node_free (nameNode);

        // Members, not locals, because the option entries point at them for as long as the
        // instance lives.
        blockLength = maxBlock;
        sampleRateOption = static_cast<float> (rate);
        const LV2_URID intType = urids.map (LV2_ATOM__Int);
        const LV2_URID floatType = urids.map (LV2_ATOM__Float);
        // Max and nominal block length both point at blockLength; min points at minBlockLength
        // (1), so any block from 1 to maxBlock is allowed.
        options[0] = {LV2_OPTIONS_INSTANCE, 0,       urids.map (LV2_BUF_SIZE__maxBlockLength),
                      sizeof (int32_t),     intType, &blockLength};
        options[1] = {LV2_OPTIONS_INSTANCE, 0,       urids.map (LV2_BUF_SIZE__minBlockLength),
                      sizeof (int32_t),     intType, &minBlockLength};
        options[2] = {LV2_OPTIONS_INSTANCE, 0,       urids.map (LV2_BUF_SIZE__nominalBlockLength),
                      sizeof (int32_t),     intType, &blockLength};
        options[3] = {LV2_OPTIONS_INSTANCE, 0,         urids.map (LV2_PARAMETERS__sampleRate),
                      sizeof (float),       floatType, &sampleRateOption};
        // An all-zero entry ends the options list.
        options[4] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        uridFeatureData = {&urids, &UridMap::callback};
        uridFeature = {LV2_URID__map, &uridFeatureData};
        optionsFeature = {LV2_OPTIONS__options, options};
        // The array itself is local, but the feature data it points to lives in members that
        // outlast the instance.
        const LV2_Feature* features[] = {&uridFeature, &optionsFeature, nullptr};
        // Mapped now rather than in run(), so the URID map is used only while the plug-in is being
        // created.
        sequenceType = urids.map (LV2_ATOM__Sequence);
        chunkType = urids.map (LV2_ATOM__Chunk);

        instance = lilv_plugin_instantiate (plugin, rate, features);
        if (!instance)
        {
            why = title + " could not be instantiated";
            return false;
        }
        // Ports are connected before activation.
        if (!connectPorts (plugin, maxBlock, controls, why))
            return false;
        lilv_instance_activate (instance);
        return true;
    }

    float* in (int32_t channel) override { return audio (ins, channel); }
    float* side (int32_t channel) override { return audio (sides, channel); }
    float* out (int32_t channel) override { return audio (outs, channel); }
    std::string name() const override { return title; }

    void run (int32_t frames) override
    {
        // An empty sequence in, and the whole room offered for what the plug-in sends out.
        for (AtomBuffer* buffer : atomIns)
        {
            // An atom size of just the sequence body means zero events; unit and pad are 0.
            buffer->sequence()->atom.size = sizeof (LV2_Atom_Sequence_Body);
            buffer->sequence()->atom.type = sequenceType;
            buffer->sequence()->body = {0, 0};
        }
        for (AtomBuffer* buffer : atomOuts)
        {
            // Output ports get the whole buffer less the atom header (8192 - 8 = 8184 bytes) as a
            // Chunk, telling the plug-in how much it may write.
            buffer->sequence()->atom.size = sizeof (buffer->bytes) - sizeof (LV2_Atom);
            buffer->sequence()->atom.type = chunkType;
        }
        lilv_instance_run (instance, static_cast<uint32_t> (frames));
    }

private:
    // Channels past the number of ports of that kind give null.
    static float* audio (std::vector<std::vector<float>*>& buffers, int32_t channel)
    {
        return channel < static_cast<int32_t> (buffers.size()) ? buffers[channel]->data() : nullptr;
    }

    bool connectPorts (const LilvPlugin* plugin, int32_t maxBlock, const Controls& controls,
                       std::string& why)
    {
        LilvNode* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
        LilvNode* controlClass = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
        LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
        LilvNode* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);
        const uint32_t count = lilv_plugin_get_num_ports (plugin);
        // Port defaults from lilv; entries with no default come back as NaN and become 0 below.
        std::vector<float> defaults (count, 0.0f);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
        controlValues.assign (count, 0.0f);
        audioBuffers.reserve (count);
        atomBuffers.reserve (count);
        bool ok = true;
        // Stops at the first port of an unknown kind.
        for (uint32_t i = 0; i < count && ok; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
            const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
            const bool input = lilv_port_is_a (plugin, port, inputClass);
            if (lilv_port_is_a (plugin, port, audioClass))
            {
                audioBuffers.emplace_back (static_cast<std::size_t> (maxBlock), 0.0f);
                std::vector<float>* buffer = &audioBuffers.back();
                // LSP names its side-chain inputs sc_..., Calf sidechain...
                const bool sideInput =
                    symbol.rfind ("sc_", 0) == 0 || symbol.rfind ("sidechain", 0) == 0;
                (input ? (sideInput ? sides : ins) : outs).push_back (buffer);
                lilv_instance_connect_port (instance, i, buffer->data());
            }
            else if (lilv_port_is_a (plugin, port, controlClass))
            {
                // Starts from the default, then applies every matching entry in controls, so a
                // duplicated symbol takes its last value.
                controlValues[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
                for (const auto& [name, value] : controls)
                    if (name == symbol)
                        controlValues[i] = value;
                // Points into controlValues, which was sized before the loop and is never resized,
                // so the address stays valid.
                lilv_instance_connect_port (instance, i, &controlValues[i]);
            }
            else if (lilv_port_is_a (plugin, port, atomClass))
            {
                atomBuffers.emplace_back();
                AtomBuffer* buffer = &atomBuffers.back();
                (input ? atomIns : atomOuts).push_back (buffer);
                lilv_instance_connect_port (instance, i, buffer->bytes);
            }
            else
            {
                why = title + " has a port of a kind this host does not know (" + symbol + ")";
                ok = false;
            }
        }
        // Checks only that a port with each requested symbol exists, of any kind; just the first
        // missing symbol is reported.
        for (const auto& [name, value] : controls)
        {
            LilvNode* symbol = lilv_new_string (world, name.c_str());
            if (ok && !lilv_plugin_get_port_by_symbol (plugin, symbol))
            {
                why = title + " has no control port \"" + name + "\"";
                ok = false;
            }
            lilv_node_free (symbol);
        }
        for (LilvNode* node : {audioClass, controlClass, atomClass, inputClass})
            lilv_node_free (node);
        return ok;
    }

    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;
    std::string title;
    UridMap urids;
    LV2_URID_Map uridFeatureData{};
    LV2_Feature uridFeature{};
    LV2_Feature optionsFeature{};
    // Four options plus the terminating entry.
    LV2_Options_Option options[5]{};
    int32_t blockLength = 0;
    int32_t minBlockLength = 1;
    float sampleRateOption = 0.0f;
    LV2_URID sequenceType = 0;
    LV2_URID chunkType = 0;
    // Reserved to the port count before the first buffer, so the addresses stay put.
    std::vector<std::vector<float>> audioBuffers;
    std::vector<AtomBuffer> atomBuffers;
    std::vector<float> controlValues;
    // Point into audioBuffers, sorted by role in port order.
    std::vector<std::vector<float>*> ins, sides, outs;
    std::vector<AtomBuffer*> atomIns, atomOuts;
};

} // namespace

// On failure the half-opened gate is destroyed here, and its destructor releases the world and
// instance.
std::unique_ptr<LspGate> LspGate::open (const std::string& uri, double sampleRate, int32_t maxBlock,
                                        const Controls& controls, std::string& why)
{
    auto gate = std::make_unique<LilvGate>();
    if (!gate->open (uri, sampleRate, maxBlock, controls, why))
        return nullptr;
    return gate;
}

#else

std::unique_ptr<LspGate> LspGate::open (const std::string&, double, int32_t, const Controls&,
                                        std::string& why)
{
    // Built without lilv, every open fails with this reason.
    why = "this bench was built without lilv (liblilv-dev)";
    return nullptr;
}

#endif

// One of LSP's or Calf's LV2 gates loaded through lilv, as a peer that the bundle's cost is set
// against.
// Without lilv at build time, or without the plug-in installed, open() says why instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class LspGate
{
public:
    // Control port symbols and values; every other control port keeps its default.
    using Controls = std::vector<std::pair<std::string, float>>;

    // Null with a one-line reason in why when the plug-in cannot be run.
    static std::unique_ptr<LspGate> open (const std::string& uri, double sampleRate,
                                          int32_t maxBlock, const Controls& controls,
                                          std::string& why);
    virtual ~LspGate() = default;

    // Buffers of maxBlock samples: main input and output channels 0 and 1, side chain 0 and 1
    // (present on the side-chain gates only; null otherwise).
    virtual float* in (int32_t channel) = 0;
    virtual float* side (int32_t channel) = 0;
    virtual float* out (int32_t channel) = 0;
    virtual void run (int32_t frames) = 0;
    virtual std::string name() const = 0;
};

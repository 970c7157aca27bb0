/*
 * Reduces what was found out about the machine's graphics to one of two drawing modes. The probe
 * is first classified into a finding, with the user's own settings weighed before the hardware,
 * and the finding is then mapped to a mode. Nothing is stored and no device is opened here, so
 * equal probes give equal answers.
 */
#include "renderer_choice.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace norvak::shell {
namespace {

// Kernel drivers whose render nodes only share buffers: GL on them is software.
constexpr std::array<std::string_view, 2> kNonRenderingDrivers = {"vgem", "vkms"};

enum class GraphicsFinding { UserChoice, SoftwareGlForced, RenderingGpu, NoRenderingGpu };

// A missing renders_3d compares unequal to false, so a device that reports nothing counts as able
// to render. An openable node with an empty driver therefore passes, while an openable "vgem" node
// does not.
bool renders(const RenderNode& node)
{
    const bool shares_buffers_only = std::ranges::find(kNonRenderingDrivers, node.driver) != kNonRenderingDrivers.end();
    return node.openable && node.renders_3d != false && !shares_buffers_only;
}

GraphicsFinding classify(const GraphicsProbe& probe)
{
    // The order is the precedence: with both flags set the result is UserChoice, and the engine
    // keeps its default.
    if (probe.engine_variables_set) return GraphicsFinding::UserChoice;
    if (probe.software_gl_forced) return GraphicsFinding::SoftwareGlForced;
    // With no render nodes at all any_of yields false, which gives NoRenderingGpu and so Never.
    return std::ranges::any_of(probe.render_nodes, renders) ? GraphicsFinding::RenderingGpu
                                                            : GraphicsFinding::NoRenderingGpu;
}

} // namespace

HardwareAcceleration choose_hardware_acceleration(const GraphicsProbe& probe)
{
    switch (classify(probe)) {
    case GraphicsFinding::UserChoice:
    case GraphicsFinding::RenderingGpu:
        return HardwareAcceleration::EngineDefault;
    case GraphicsFinding::SoftwareGlForced:
    case GraphicsFinding::NoRenderingGpu:
        return HardwareAcceleration::Never;
    }
    return HardwareAcceleration::EngineDefault;
}

} // namespace norvak::shell

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace norvak::shell {

// A GPU render node, as far as the system tells.
struct RenderNode {
    // The kernel driver behind the node; empty when the system does not say.
    std::string driver;
    // Whether this process may open the node to render with it.
    bool openable = false;
    // Whether the device renders 3D, where the device reports it (virtual GPUs do).
    std::optional<bool> renders_3d;
};

// What the machine offers the engine to draw with, read once at start.
struct GraphicsProbe {
    // The user set one of the engine's own variables that decide how it draws.
    bool engine_variables_set = false;
    // The user told the system's GL library to render in software.
    bool software_gl_forced = false;
    std::vector<RenderNode> render_nodes;
};

// How the engine draws pages: its own default, which composites through GL,
// or on the CPU alone.
enum class HardwareAcceleration { EngineDefault, Never };

// Where GL could only run in software, the engine's compositing costs more
// than painting on the CPU, so it is turned off; with a GPU that renders, or
// when the user chose through the engine's variables, the engine decides.
[[nodiscard]] HardwareAcceleration choose_hardware_acceleration(const GraphicsProbe& probe);

} // namespace norvak::shell

/*
 * Checks which hardware acceleration a web view is given for what the graphics probe reports. Each
 * case starts a whole shell on its own fake platform, launches it and reads the policy from the
 * first web view's options. The probe has to be in place before Shell::create, which already
 * settles how to draw, while the web view exists only after the launch.
 */
#include "fake_platform.hpp"
#include "shell/shell.hpp"

#include <gtest/gtest.h>

namespace norvak::shell {
namespace {

using testing::FakePlatform;

// The policy the launched window's web view is given for what the probe
// found; the platform heard of it first, before its event loop existed.
HardwareAcceleration policy_at_launch(const GraphicsProbe& probe)
{
    auto bundle = build_application_config({});
    EXPECT_TRUE(bundle);
    FakePlatform platform;
    platform.graphics = probe;
    ShellOptions options;
    options.wire_web_view = [](const WindowDefinition&, const std::string&) -> Result<WiredWebView> {
        return WiredWebView{};
    };
    // Makes a failed launch show its own error text in the test result.
    options.on_setup_failure = [](const Error& error) { ADD_FAILURE() << error.render(); };
    PageEvaluator pages(platform);
    auto shell = Shell::create(platform, *bundle, pages, std::move(options));
    EXPECT_TRUE(shell);
    platform.launch();
    const HardwareAcceleration policy = platform.web_view_options(0).hardware_acceleration;
    // The platform and the web view must be told the same: Never goes with drawing on the CPU, the
    // other policy with the engine's own way.
    EXPECT_EQ(platform.log.at(0),
              policy == HardwareAcceleration::Never ? "draw on the CPU" : "draw as the engine does");
    EXPECT_EQ(platform.log.at(1), "event loop");
    return policy;
}

TEST(RendererChoice, PaintsOnTheCpuWhereGlWouldRunInSoftwareAndElseLetsTheEngineDecide)
{
    using enum HardwareAcceleration;
    // The fields are the driver's name, whether this user may open the node, and whether the host
    // renders 3D for it, left unset here for drivers other than virtio_gpu.
    const RenderNode gpu{"amdgpu", true, std::nullopt};
    struct Case {
        const char* what;
        GraphicsProbe probe;
        HardwareAcceleration expected;
    };
    // The first flag, the engine's variables being set, outweighs the second flag and a lack of
    // nodes. The second, software GL being asked for, outweighs a GPU. With neither, one usable
    // node is enough, so a vgem node beside amdgpu does not force the CPU.
    for (const Case& c : std::initializer_list<Case>{
             {"no render node", {}, Never},
             {"a GPU", {false, false, {gpu}}, EngineDefault},
             {"a GPU this user may not open", {false, false, {{"i915", false, std::nullopt}}}, Never},
             {"a buffer-sharing node only", {false, false, {{"vgem", true, std::nullopt}}}, Never},
             {"a virtual GPU the host renders for", {false, false, {{"virtio_gpu", true, true}}}, EngineDefault},
             {"a virtual GPU without 3D", {false, false, {{"virtio_gpu", true, false}}}, Never},
             {"a node whose driver the system does not name",
              {false, false, {{"", true, std::nullopt}}},
              EngineDefault},
             {"a buffer-sharing node beside a GPU", {false, false, {{"vgem", true, std::nullopt}, gpu}}, EngineDefault},
             {"software GL asked for beside a GPU", {false, true, {gpu}}, Never},
             {"the engine's variables set, no render node", {true, false, {}}, EngineDefault},
             {"the engine's variables set and software GL asked for", {true, true, {}}, EngineDefault},
         }) {
        EXPECT_EQ(policy_at_launch(c.probe), c.expected) << c.what;
    }
}

} // namespace
} // namespace norvak::shell

#include "graphics_probe.hpp"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace norvak::shell::gtk {
namespace {

constexpr const char* kRenderNodeFolder = "/dev/dri";
constexpr std::string_view kRenderNodePrefix = "renderD";

// The engine's own variables that choose its renderer or the device it
// draws with; when the user sets any, the engine's default stays so that
// they act as the engine defines them.
constexpr const char* kEngineRenderingVariables[] = {
    "WEBKIT_DISABLE_COMPOSITING_MODE",  "WEBKIT_FORCE_COMPOSITING_MODE",    "WEBKIT_DISABLE_DMABUF_RENDERER",
    "WEBKIT_FORCE_DMABUF_RENDERER",     "WEBKIT_DMABUF_RENDERER_FORCE_SHM", "WEBKIT_DMABUF_RENDERER_DISABLE_GBM",
    "WEBKIT_SKIA_ENABLE_CPU_RENDERING", "WEBKIT_WEB_RENDER_DEVICE_FILE",
};

// Mesa reads its boolean variables this way.
bool is_true(const char* value)
{
    if (!value) return false;
    for (const char* yes : {"1", "true", "yes", "y"})
        if (g_ascii_strcasecmp(value, yes) == 0) return true;
    return false;
}

std::string read_link_name(const std::string& path)
{
    gchar* target = g_file_read_link(path.c_str(), nullptr);
    if (!target) return {};
    gchar* name = g_path_get_basename(target);
    std::string result = name;
    g_free(name);
    g_free(target);
    return result;
}

RenderNode probe_node(const std::string& path)
{
    RenderNode node;
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    node.openable = fd >= 0;
    if (fd >= 0) close(fd);
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return node;
    const std::string device = "/sys/dev/char/" + std::to_string(major(status.st_rdev)) + ":" +
                               std::to_string(minor(status.st_rdev)) + "/device";
    node.driver = read_link_name(device + "/driver");
    // A virtual GPU is a virtio device; its first feature bit says whether
    // the host renders 3D for it. Without it Mesa falls back to software.
    gchar* features = nullptr;
    if (g_file_get_contents((device + "/features").c_str(), &features, nullptr, nullptr)) {
        node.renders_3d = features[0] == '1';
        g_free(features);
    }
    return node;
}

} // namespace

GraphicsProbe probe_graphics()
{
    GraphicsProbe probe;
    for (const char* name : kEngineRenderingVariables)
        probe.engine_variables_set = probe.engine_variables_set || g_getenv(name);
    probe.software_gl_forced = is_true(g_getenv("LIBGL_ALWAYS_SOFTWARE"));
    GDir* folder = g_dir_open(kRenderNodeFolder, 0, nullptr);
    if (!folder) return probe;
    while (const char* name = g_dir_read_name(folder))
        if (std::string_view(name).starts_with(kRenderNodePrefix))
            probe.render_nodes.push_back(probe_node(std::string(kRenderNodeFolder) + "/" + name));
    g_dir_close(folder);
    return probe;
}

} // namespace norvak::shell::gtk

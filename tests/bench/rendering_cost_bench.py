"""What painting on the CPU costs pages that lean on the GPU.

Runs the program on three pages, a WebGL animation, CSS 3D transforms and a
playing video, twice each round: as it chooses on this machine, and with
the engine's default compositing, which a user gets back with the engine's
own WEBKIT_FORCE_COMPOSITING_MODE=1. After a second to settle each page
counts its animation frames for five seconds; the portal reads the CPU
seconds the whole process tree used meanwhile. It prints frames per second
as the page saw them, CPU seconds per second, what the WebGL page got and
the video's shown and dropped frames. Figures, never a test. Run it through
tests/bench/run_rendering_cost_bench.sh, which provides the display.
"""

import ctypes
import os
import statistics
import tempfile
import time
from pathlib import Path

import startup_bench

ROUNDS = int(os.environ.get("NORVAK_BENCH_ROUNDS", "3"))
MEASURED_SECONDS = 5

MEASURE = """<script>
const cpu = async () => Number(await (await fetch('/cpu')).text());
addEventListener('load', () => setTimeout(async () => {
  const video = document.querySelector('video');
  const quality = () => video ? video.getVideoPlaybackQuality() : {totalVideoFrames: 0, droppedVideoFrames: 0};
  let frames = 0;
  const count = () => { frames++; requestAnimationFrame(count); };
  const cpuBefore = await cpu(), shownBefore = quality();
  const started = performance.now();
  requestAnimationFrame(count);
  await new Promise((done) => setTimeout(done, %(seconds)d * 1000));
  const seconds = (performance.now() - started) / 1000, counted = frames;
  const cpuAfter = await cpu(), shownAfter = quality();
  const info = {context: window.webglContext, video: [shownAfter.totalVideoFrames - shownBefore.totalVideoFrames,
                shownAfter.droppedVideoFrames - shownBefore.droppedVideoFrames]};
  fetch('/report/%(report)s', {method: 'POST',
    body: JSON.stringify({fps: counted / seconds, cpu: (cpuAfter - cpuBefore) / seconds, info})});
}, 1000));
</script>"""

PAGES = {
    "WebGL": """<!doctype html><body style="margin:0"><canvas width="440" height="440"></canvas><script>
const gl = document.querySelector('canvas').getContext('webgl2') || document.querySelector('canvas').getContext('webgl');
window.webglContext = gl ? (window.WebGL2RenderingContext && gl instanceof WebGL2RenderingContext ? 'webgl2' : 'webgl') : 'none';
if (gl) {
  const shader = (type, source) => { const s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s); return s; };
  const program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0, 1); }'));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, 'precision mediump float; uniform float t; void main() {' +
    ' vec2 u = gl_FragCoord.xy / 440.0; gl_FragColor = vec4(0.5 + 0.5 * sin(t + u.x * 9.0), 0.5 + 0.5 * sin(t + u.y * 7.0),' +
    ' 0.5 + 0.5 * sin(t + (u.x + u.y) * 5.0), 1); }'));
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  const time = gl.getUniformLocation(program, 't');
  const draw = (now) => { gl.uniform1f(time, now / 300); gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4); requestAnimationFrame(draw); };
  requestAnimationFrame(draw);
}
</script>""",
    "CSS 3D transforms": """<!doctype html><style>
body { margin: 0; display: flex; flex-wrap: wrap; perspective: 600px; background: #eef; }
div { width: 100px; height: 120px; margin: 10px; border-radius: 10px; background: linear-gradient(#48c, #236);
      box-shadow: 0 4px 12px #0006; animation: turn 2s linear infinite; }
@keyframes turn { from { transform: rotateY(0) rotateX(10deg); } to { transform: rotateY(360deg) rotateX(10deg); } }
</style><body><script>
for (let i = 0; i < 24; i++) document.body.append(document.createElement('div'));
</script>""",
    "video": """<!doctype html><body style="margin:0">
<video src="clip.webm" width="480" height="270" muted autoplay loop></video>""",
}

RENDERERS = {
    "as chosen (CPU)": {},
    "engine default (GL)": {"WEBKIT_FORCE_COMPOSITING_MODE": "1"},
}


def make_clip(path):
    """Ten seconds of VP8 in WebM, 640x360 at 30 frames per second, made by GStreamer."""
    gst = ctypes.CDLL("libgstreamer-1.0.so.0")
    gst.gst_init(None, None)
    gst.gst_parse_launch.restype = ctypes.c_void_p
    gst.gst_element_get_bus.restype = ctypes.c_void_p
    gst.gst_bus_timed_pop_filtered.restype = ctypes.c_void_p
    pipeline = gst.gst_parse_launch(
        f"videotestsrc num-buffers=300 pattern=ball ! video/x-raw,width=640,height=360,framerate=30/1 ! "
        f"vp8enc deadline=1 ! webmmux ! filesink location={path}".encode(), None)
    if not pipeline:
        raise RuntimeError("GStreamer could not build the clip's pipeline")
    playing, null, eos_or_error = 4, 1, (1 << 0) | (1 << 1)
    gst.gst_element_set_state(ctypes.c_void_p(pipeline), playing)
    bus = gst.gst_element_get_bus(ctypes.c_void_p(pipeline))
    gst.gst_bus_timed_pop_filtered(ctypes.c_void_p(bus), ctypes.c_uint64(0xFFFFFFFFFFFFFFFF), eos_or_error)
    gst.gst_element_set_state(ctypes.c_void_p(pipeline), null)
    return Path(path).read_bytes()


def run(page, renderer, portal, harness):
    report = f"cost-{time.monotonic_ns()}"
    portal.page("/app/", PAGES[page] + MEASURE % {"seconds": MEASURED_SECONDS, "report": report})
    program = startup_bench.Program(renderer, [str(startup_bench.BUILD / "norvak")], RENDERERS[renderer])
    with startup_bench.running(program) as process:
        portal.routes["/cpu"] = lambda _request: (
            200, [("Content-Type", "text/plain")], str(startup_bench.tree_figures(process.pid, harness)[1]).encode())
        return portal.wait_report(report, timeout=60)


def main():
    harness, portal = startup_bench.built_portal()
    clip = make_clip(Path(tempfile.mkdtemp()) / "clip.webm")
    portal.routes["/app/clip.webm"] = (200, [("Content-Type", "video/webm")], clip)
    results = {}
    try:
        for _ in range(ROUNDS):
            for page in PAGES:
                for renderer in RENDERERS:
                    results.setdefault((page, renderer), []).append(run(page, renderer, portal, harness))
    finally:
        portal.close()
    print(f"medians of {ROUNDS} rounds, {MEASURED_SECONDS} s measured per run, on cores {startup_bench.CORES}")
    print(f"{'page':20} {'renderer':22} {'frames/s':>9} {'CPU s/s':>8}  what the page got")
    for (page, renderer), reports in results.items():
        fps = statistics.median(r["fps"] for r in reports)
        cpu = statistics.median(r["cpu"] for r in reports)
        info = reports[-1]["info"]
        got = {"WebGL": lambda: f"context: {info.get('context')}",
               "video": lambda: "video frames shown / dropped: " + ", ".join(
                   f"{r['info']['video'][0]} / {r['info']['video'][1]}" for r in reports)}.get(page, lambda: "")()
        print(f"{page:20} {renderer:22} {fps:9.1f} {cpu:8.2f}  {got}")


if __name__ == "__main__":
    main()

"""Key press to the next frame, and scrolling, beside the bare engine window
and Chromium.

A page with a focused text field and a long list of items with rounded
corners and shadows. xdotool types 40 letters, 150 ms apart; for each the
page takes the time from the key event's time stamp to the animation frame
after it has shown the letter. Then xdotool turns the wheel down 60 clicks,
25 ms apart; the page counts its animation frames while it scrolls and
keeps the longest gap between two. It prints the median and the slowest
key, frames per second while scrolling and the longest frame, medians with
min and max of the rounds, the programs in turns. Figures, never a test.
Run it through tests/bench/run_interaction_bench.sh, which provides the
display.
"""

import os
import statistics
import time

import startup_bench

ROUNDS = int(os.environ.get("NORVAK_BENCH_ROUNDS", "3"))
KEYS = 40
WHEEL_CLICKS = 60
PAGE_TITLE = "keys"

PAGE = """<!doctype html><html lang="nl"><meta charset="utf-8"><title>%(title)s</title>
<style>
body { margin: 0; font: 15px/1.4 sans-serif; background: #f4f6f8; color: #1d2733; }
input { margin: 16px; font: inherit; padding: 6px; width: 300px; }
li { background: white; margin: 8px; padding: 12px; border-radius: 8px; box-shadow: 0 1px 3px #0003; list-style: none; }
</style>
<input id="field" autofocus><ul id="list"></ul>
<script>
const list = document.getElementById('list');
for (let i = 0; i < 400; i++) {
  const item = document.createElement('li');
  item.textContent = 'Dienst ' + (i + 1) + ': maandag 08:00 tot 16:30, afdeling ' + (i %% 7 + 1);
  list.append(item);
}
const keys = [];
document.getElementById('field').addEventListener('keydown', (event) => {
  if (event.key === 'Escape') return window.finish();
  const pressed = event.timeStamp;
  // The letter is on screen once the frame after the one that drew it starts.
  requestAnimationFrame(() => requestAnimationFrame((now) => keys.push(now - pressed)));
});
let frames = 0, last = 0, longest = 0, counting = false;
const count = (now) => {
  if (!counting) return;
  if (last) longest = Math.max(longest, now - last);
  last = now;
  frames++;
  requestAnimationFrame(count);
};
addEventListener('scroll', () => {
  if (counting) return;
  counting = true;
  window.scrollStarted = performance.now();
  requestAnimationFrame(count);
}, {passive: true});
window.finish = () => {
  counting = false;
  const seconds = (performance.now() - window.scrollStarted) / 1000;
  fetch('/report/%(report)s-done', {method: 'POST', body: JSON.stringify({keys, fps: frames / seconds, longest})});
};
addEventListener('load', () => fetch('/report/%(report)s', {method: 'POST', body: '{}'}));
</script>"""


def measure(program, portal, harness):
    report = f"keys-{time.monotonic_ns()}"
    portal.page("/app/", PAGE % {"title": PAGE_TITLE, "report": report})
    with startup_bench.running(program) as process:
        portal.wait_report(report, timeout=60)
        time.sleep(1)
        # Chromium's window belongs to a child of the process started; its
        # title is the page's.
        found = (harness.run("xdotool", "search", "--onlyvisible", "--pid", str(process.pid), check=False).stdout.split()
                 or harness.run("xdotool", "search", "--onlyvisible", "--name", f"^{PAGE_TITLE}$",
                                check=False).stdout.split())
        if not found:
            return None
        harness.run("xdotool", "windowactivate", "--sync", found[0], check=False)
        harness.run("xdotool", "mousemove", "--window", found[0], "200", "400")
        harness.run("xdotool", "type", "--delay", "150", "a" * KEYS, timeout=60)
        time.sleep(0.5)
        harness.run("xdotool", "click", "--repeat", str(WHEEL_CLICKS), "--delay", "25", "5", timeout=60)
        time.sleep(0.3)
        # Escape in the field tells the page to report.
        harness.run("xdotool", "key", "Escape", check=False)
        try:
            return portal.wait_report(f"{report}-done", timeout=10)
        except AssertionError:
            return None


def main():
    harness, portal = startup_bench.built_portal()
    runs = startup_bench.programs()
    results = {}
    machine = startup_bench.MachineLoad()
    try:
        for order in startup_bench.in_turns(runs, ROUNDS):
            for program in order:
                results.setdefault(program.name, []).append(measure(program, portal, harness))
    finally:
        portal.close()
    print(f"{ROUNDS} rounds, {machine.describe()}; median (min–max) of the rounds")
    print(f"{'':50} {'key to frame, median ms':>24} {'slowest key ms':>20} {'scrolling frames/s':>20} "
          f"{'longest frame ms':>20}")
    for name, samples in results.items():
        samples = [s for s in samples if s and s["keys"]]
        if not samples:
            print(f"{name:50} no report")
            continue
        print(f"{name:50} {startup_bench.spread([statistics.median(s['keys']) for s in samples]):>24} "
              f"{startup_bench.spread([max(s['keys']) for s in samples]):>20} {startup_bench.spread([s['fps'] for s in samples]):>20} "
              f"{startup_bench.spread([s['longest'] for s in samples]):>20}")


if __name__ == "__main__":
    main()

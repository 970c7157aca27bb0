"""Every #include of the program's own headers holds to the layers: a folder
includes only itself and the folders below it, and nothing includes app/,
the composition root. The build already refuses most wrong edges (each
library exports only its own headers); this also catches relative paths
and headers that happen to be reachable another way.

Usage: layering_test.py SOURCE_ROOT
"""

import re
import sys
from pathlib import Path

# Each layer with the layers it may include, itself among them.
ALLOWED = {
    "base": {"base"},
    "config": {"base", "config"},
    "assets": {"base", "config", "assets"},
    "shell": {"base", "config", "shell"},
    "shell/gtk": {"base", "config", "shell", "shell/gtk"},
    "bridge": {"base", "config", "shell", "bridge"},
    "app": {"base", "config", "assets", "shell", "shell/gtk", "bridge", "app"},
}
# Headers the build generates beside a layer's own.
GENERATED = {
    "config": {"build_settings.hpp"},
    "shell": {"shell/shell_script_templates.hpp"},
    "bridge": {"bridge/page_script_templates.hpp"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(path):
    """The layer a path (relative to the root) lies in, the deepest that matches."""
    for layer in sorted(ALLOWED, key=len, reverse=True):
        if path == layer or path.startswith(layer + "/"):
            return layer
    return None


def target_of(root, source, included):
    """The layer of the header an include names, or None when it is no header of the program."""
    beside = (source.parent / included).resolve()
    if beside.exists():
        return layer_of(str(beside.relative_to(root)))
    return layer_of(str(Path(included).parent)) if "/" in included else None


def violations(root):
    found = []
    for layer in ALLOWED:
        folder = root / layer
        for source in sorted(folder.glob("*.[ch]pp")):
            for included in INCLUDE.findall(source.read_text()):
                if included in GENERATED.get(layer, ()):
                    continue
                target = target_of(root, source, included)
                where = source.relative_to(root)
                if target is None:
                    found.append(f"{where}: \"{included}\" is no header of the program")
                elif target not in ALLOWED[layer]:
                    found.append(f"{where}: {layer} may not include {target} (\"{included}\")")
    return found


def main():
    root = Path(sys.argv[1]).resolve()
    found = violations(root)
    checked = sum(1 for layer in ALLOWED for _ in (root / layer).glob("*.[ch]pp"))
    for line in found:
        print(line)
    print(f"{checked} files checked, {len(found)} wrong includes")
    return 1 if found or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

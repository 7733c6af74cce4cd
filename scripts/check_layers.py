#!/usr/bin/env python3
"""Fails when an #include breaks the plug-in's layers.

Usage: check_layers.py SOURCE_DIR AREA_GRAPH

AREA_GRAPH is what the build wrote: one line per area of src/, "area: the
areas it links". The check reads every quoted #include of src/ and hostapp/
and fails on
  - an area of src/ that includes a header of an area it does not link,
    directly or through the areas it links;
  - a cycle among the areas, in what they link or in what they include;
  - a file of hostapp/ that includes anything of src/ but src/host/;
  - a folder of src/ that the build does not make an area;
  - a file of hostapp/ that includes a header of a folder above its own in
    HOST_LAYERS, or of a folder beside it that HOST_BESIDE does not allow;
  - a folder of hostapp/ (or of hostapp/runtime/) that HOST_LAYERS lacks.
"""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
HOST_AREA = "host"

# The folders of hostapp/, lowest first; a file may include headers of its own
# folder and of the layers below it. The runtime never includes a front end.
HOST_LAYERS = [
    ["runtime/core"],
    ["runtime/settings", "runtime/images", "runtime/colour", "runtime/lut", "runtime/drawing"],
    ["runtime/session"],
    # The front ends; a later host of the effect is one more folder here.
    ["cli", "studio", "python", "adapters"],
]
# Includes within a layer, each allowed on purpose: the panel's steps apply a
# preset; the program starts the studio.
HOST_BESIDE = {
    ("runtime/drawing", "runtime/settings"),
    ("cli", "studio"),
}
HOST_LEVEL = {folder: level for level, folders in enumerate(HOST_LAYERS) for folder in folders}


def read_graph(path):
    graph = {}
    for line in path.read_text().splitlines():
        if line.strip():
            area, _, deps = line.partition(":")
            graph[area.strip()] = set(deps.split())
    return graph


def reachable(graph, start):
    seen, todo = set(), list(graph.get(start, ()))
    while todo:
        area = todo.pop()
        if area not in seen:
            seen.add(area)
            todo.extend(graph.get(area, ()))
    return seen


def find_cycle(graph):
    """One cycle as a list of areas, or None."""
    state = {}

    def visit(area, path):
        state[area] = "open"
        for dep in sorted(graph.get(area, ())):
            if state.get(dep) == "open":
                return path[path.index(dep):] + [dep]
            if dep not in state:
                found = visit(dep, path + [dep])
                if found:
                    return found
        state[area] = "done"
        return None

    for area in sorted(graph):
        if area not in state:
            found = visit(area, [area])
            if found:
                return found
    return None


def resolve(include, including_file, roots):
    """The file an include names: next to the including file, else under a root."""
    for folder in [including_file.parent] + roots:
        candidate = (folder / include).resolve()
        if candidate.is_file():
            return candidate
    return None


def source_files(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in (".cpp", ".h") and p.is_file())


def area_of(path, src):
    try:
        return path.relative_to(src).parts[0]
    except ValueError:
        return None


def host_folder(path, hostapp):
    """The HOST_LAYERS folder a file of hostapp/ belongs to, or None."""
    try:
        parts = path.relative_to(hostapp).parts
    except ValueError:
        return None
    if len(parts) > 2 and parts[0] == "runtime":
        return "runtime/" + parts[1]
    return parts[0] if len(parts) > 1 else None


def check_host_layers(root, hostapp, src):
    errors = []
    folders = [p.relative_to(hostapp).as_posix() for p in hostapp.iterdir() if p.is_dir()]
    folders = [f for f in folders if f != "runtime"]
    folders += ["runtime/" + p.name for p in (hostapp / "runtime").iterdir() if p.is_dir()]
    for folder in sorted(folders):
        if folder not in HOST_LEVEL:
            errors.append(f"hostapp/{folder} is not a folder of the host's layers")

    for path in source_files(hostapp):
        folder = host_folder(path, hostapp)
        if folder not in HOST_LEVEL:
            continue
        for include in INCLUDE.findall(path.read_text()):
            target = resolve(include, path, [hostapp, src])
            used = host_folder(target, hostapp) if target else None
            if used is None or used == folder or used not in HOST_LEVEL:
                continue
            below = HOST_LEVEL[used] < HOST_LEVEL[folder]
            if not below and (folder, used) not in HOST_BESIDE:
                where = "above" if HOST_LEVEL[used] > HOST_LEVEL[folder] else "beside"
                errors.append(f"{path.relative_to(root)} includes \"{include}\": "
                              f"hostapp/{used} is {where} hostapp/{folder} in the host's layers")
    return errors


def main():
    root = Path(sys.argv[1]).resolve()
    graph = read_graph(Path(sys.argv[2]))
    src, hostapp = root / "src", root / "hostapp"
    errors = []

    for folder in sorted(p.name for p in src.iterdir() if p.is_dir()):
        if folder not in graph:
            errors.append(f"src/{folder} is not an area of the build")

    cycle = find_cycle(graph)
    if cycle:
        errors.append("areas link one another in a cycle: " + " -> ".join(cycle))

    included = {area: set() for area in graph}
    for path in source_files(src):
        area = area_of(path, src)
        allowed = reachable(graph, area) | {area}
        for include in INCLUDE.findall(path.read_text()):
            target = resolve(include, path, [src])
            used = area_of(target, src) if target else None
            if used is None or used == area:
                continue
            included.setdefault(area, set()).add(used)
            if used not in allowed:
                errors.append(f"{path.relative_to(root)} includes \"{include}\", "
                              f"but area {area} does not link area {used}")

    cycle = find_cycle(included)
    if cycle:
        errors.append("areas include one another in a cycle: " + " -> ".join(cycle))

    for path in source_files(hostapp):
        for include in INCLUDE.findall(path.read_text()):
            target = resolve(include, path, [hostapp, src])
            used = area_of(target, src) if target else None
            if used is not None and used != HOST_AREA:
                errors.append(f"{path.relative_to(root)} includes \"{include}\": "
                              f"the host sees only src/{HOST_AREA}/ of the plug-in")

    errors += check_host_layers(root, hostapp, src)

    for error in errors:
        print(error)
    if errors:
        return 1
    print(f"layers: {len(graph)} areas, no cycle, every include within its layer; "
          f"{len(HOST_LEVEL)} host folders in {len(HOST_LAYERS)} layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())

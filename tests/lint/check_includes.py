#!/usr/bin/env python3
"""Fails when an #include crosses a layer the wrong way.

The layers, from the top: the viewer (app > window > probe > support, and
resources), the tools, the protocol's words (protocol/, which the viewer and
the tools share and which includes the standard library alone), the kit's
public headers (interface > app > support),
the kit's internals (kit/private/...), the backends (kit/backend/...).
docs/architecture.md draws them and states the rule; the table below is
that rule. Usage: check_includes.py SOURCE_ROOT
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
PUBLIC_AREAS = ["support", "app", "interface"]  # lowest first
# Interface headers that messages carry, so they belong to kit-app.
GEOMETRY = {"Point.h", "Rect.h", "GraphicsDefs.h"}
VIEWER = ["support", "probe", "window", "app"]  # lowest first
# The exceptions, each with its reason.
EXCEPTIONS = {
    # An archive is a message: the support kit archives into BMessage.
    ("kit/support/Archivable.cpp", "Message.h"),
}
PRIVATE_MAY_USE = {
    "message": {"message"},
    "looper": {"looper", "message", "thread"},
    "transport": {"transport", "looper", "message", "thread"},
    "resources": {"resources"},
    "interface": {"interface", "looper", "resources", "message", "image"},
    "image": {"image"},
    "thread": {"thread"},
}
# Leaves of internals that the backends may use too: PNG files written
# whole, and thread names.
BACKEND_MAY_USE = {"image", "thread"}


def public_area(root, name):
    for area in PUBLIC_AREAS:
        if os.path.exists(os.path.join(root, "kit", area, name)):
            return area
    return None


def classify(root, path):
    """The layer of a source file, as a tuple, or None when unchecked."""
    parts = path.split("/")
    if path.startswith("resources/desktop/"):
        return None  # a build-time program that renders the icon files, like bench/
    if parts[0] in VIEWER or parts[0] == "resources":
        return ("viewer", parts[0])
    if parts[0] == "protocol":
        return ("protocol",)
    if parts[0] == "tools":
        return ("tool", parts[1] if len(parts) > 2 else "")
    if parts[0] != "kit" or len(parts) < 3:
        return None
    if parts[1] in PUBLIC_AREAS:
        return ("public", parts[1], path.endswith(".h"))
    if parts[1] == "private":
        return ("private", parts[2])
    if parts[1] == "backend":
        return ("backend", parts[2] if len(parts) > 3 else "")
    return None


def target(root, source, quote, name):
    """What an include names: ('public', area), ('private', group),
    ('backend', sub, file), ('viewer', folder), ('local',) or ('system',)."""
    if name.startswith("kit/private/"):
        return ("private", name.split("/")[2])
    if name.startswith("kit/backend/"):
        parts = name.split("/")
        return ("backend", parts[2] if len(parts) > 3 else "", name)
    if quote == '"':
        here = os.path.dirname(source)
        if os.path.exists(os.path.join(root, here, name)):
            return ("local",)
        if os.path.exists(os.path.join(root, "protocol", name)):
            return ("protocol",)
        for folder in VIEWER + ["resources"]:
            if os.path.exists(os.path.join(root, folder, name)):
                return ("viewer", folder)
        return ("local",)
    area = public_area(root, name)
    return ("public", area, name) if area else ("system",)


def allowed(layer, to):
    kind = layer[0]
    if to[0] in ("system", "local"):
        return True
    if kind == "protocol":
        return False
    if to[0] == "protocol":
        return kind in ("viewer", "tool")
    if kind == "viewer":
        if to[0] == "public":
            return True
        if to[0] == "viewer" and layer[1] != "resources" and to[1] != "resources":
            return VIEWER.index(to[1]) <= VIEWER.index(layer[1])
        return False
    if kind == "tool":
        return to[0] == "public" and (to[1] in ("support", "app") or to[2] in GEOMETRY)
    if kind == "public":
        area, is_header = layer[1], layer[2]
        if to[0] == "public":
            return PUBLIC_AREAS.index(to[1]) <= PUBLIC_AREAS.index(area) or (
                area == "app" and to[2] in GEOMETRY)
        if is_header:
            return False
        if to[0] == "private":
            return area != "support" and (area == "interface" or to[1] != "interface")
        return to[0] == "backend" and area == "interface" and to[2] == "kit/backend/Display.h"
    if kind == "private":
        group = layer[1]
        if to[0] == "private":
            return to[1] in PRIVATE_MAY_USE.get(group, set())
        if to[0] == "public":
            # Internals implement public classes of their own kit.
            return group == "interface" or to[1] != "interface" or to[2] in GEOMETRY
        return group == "interface" and to[2] == "kit/backend/Display.h"
    if kind == "backend":
        if to[0] == "public":
            return to[1] == "support"
        if to[0] == "private":
            return to[1] in BACKEND_MAY_USE
        if to[0] == "backend":
            # A backend uses the boundary and its own folder; the boundary's
            # factory alone knows both backends.
            return to[1] in ("", layer[1]) or layer[1] == ""
        return False
    return True


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    failures = []
    for top in VIEWER + ["resources", "tools", "protocol", "kit"]:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for file in sorted(files):
                if not file.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, file), root)
                layer = classify(root, path)
                if layer is None:
                    continue
                with open(os.path.join(root, path), encoding="utf-8") as source:
                    text = source.read()
                for quote, name in INCLUDE.findall(text):
                    if (path, name) in EXCEPTIONS:
                        continue
                    if not allowed(layer, target(root, path, quote, name)):
                        failures.append(f"{path}: includes {name}")
    for failure in failures:
        print(failure)
    print(f"{len(failures)} includes cross a layer the wrong way")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

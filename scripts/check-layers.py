#!/usr/bin/env python3
"""Fails when a source file includes a folder above its own layer.

Usage: check-layers.py <source root>

Layers, bottom to top (docs/ARCHITECTURE.md draws them):
  common/*                      nothing of either program
  trilhora/model, trilhora/cifras (chord text)   model
  trilhora/audio, trilhora/remote, trilhora/update   services over the model
  trilhora/ui                   the UI kit
  trilhora/audio/ui, trilhora/cifras/editor       widgets several screens share
  any other trilhora/<folder>   a screen: the layers below and its own folder
                                (also trilhora/cifras/screens, the chart screens)
  trilhora/app, trilhora/selftest                 the program on top (only trilhora/app
                                                  itself includes trilhora/app)
  groovana/*                    never trilhora/; the engine (engine, rhythm) below the rest
Only quoted includes of the form "top/folder/..." are checked; tests are not.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".mm")

MODEL = {"trilhora/model", "trilhora/cifras"}
SERVICE_FOLDERS = {"trilhora/audio", "trilhora/remote", "trilhora/update"}
SERVICES = MODEL | SERVICE_FOLDERS
UI = SERVICES | {"trilhora/ui"}
WIDGETS = {"trilhora/audio/ui", "trilhora/cifras/editor"}
NESTED_SCREENS = {"trilhora/cifras/screens"}  # screens that live inside a lower folder
PROGRAM = {"trilhora/app", "trilhora/selftest"}
GROOVANA_CORE = {"groovana/engine", "groovana/rhythm"}


def folder_of (path):
    """The layer folder a repository path belongs to (longest known prefix)."""
    parts = path.split ("/")
    if len (parts) >= 3 and "/".join (parts[:3]) in WIDGETS | NESTED_SCREENS:
        return "/".join (parts[:3])
    if len (parts) >= 2 and parts[0] in ("trilhora", "groovana", "common"):
        return "/".join (parts[:2])
    return None


def allowed (source, target):
    """Whether code in folder `source` may include a header of folder `target`."""
    if target == source or target.startswith ("common/"):
        return True
    if source.startswith ("common/"):
        return False
    if source.startswith ("groovana/"):
        if not target.startswith ("groovana/"):
            return False
        if source in GROOVANA_CORE:
            return target in GROOVANA_CORE
        return True
    if target.startswith ("groovana/"):
        return source in PROGRAM or source == "trilhora/audio"
    if source == "trilhora/model":
        return False
    if source == "trilhora/cifras":
        return target == "trilhora/model"
    if source in SERVICE_FOLDERS:
        return target in MODEL
    if source == "trilhora/ui":
        return target in SERVICES
    if source in WIDGETS:
        return target in UI
    if source in PROGRAM:
        return target != "trilhora/app"
    # A screen: everything below it, never another screen nor the program.
    return target in UI or target in WIDGETS


def main ():
    root = os.path.abspath (sys.argv[1] if len (sys.argv) > 1 else ".")
    faults = []
    for top in ("common", "trilhora", "groovana"):
        for folder, _, files in os.walk (os.path.join (root, top)):
            for name in files:
                if not name.endswith (SOURCE_SUFFIXES):
                    continue
                full = os.path.join (folder, name)
                rel = os.path.relpath (full, root).replace (os.sep, "/")
                source = folder_of (rel)
                if source is None:
                    continue
                with open (full, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate (text, 1):
                        match = INCLUDE.match (line)
                        if not match:
                            continue
                        included = match.group (1)
                        if included.startswith ("../"):
                            faults.append (f"{rel}:{number}: relative include {included}")
                            continue
                        target = folder_of (included)
                        if target is not None and not allowed (source, target):
                            faults.append (f"{rel}:{number}: {source} may not include {included}")
    for fault in faults:
        print (fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit (main ())

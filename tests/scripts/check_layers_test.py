#!/usr/bin/env python3
"""The layer check passes on the tree as it is and fails on each kind of upward include,
planted in a temporary copy of the code folders."""

import os
import shutil
import subprocess
import sys
import tempfile

root = os.path.abspath (sys.argv[1])
script = os.path.join (root, "scripts", "check-layers.py")

# (file that gets the include, what it includes, whether the check must pass)
cases = [
    ("trilhora/model/Planted.h", "trilhora/audio/AudioEngine.h", False),
    ("trilhora/audio/Planted.h", "trilhora/ui/Palette.h", False),
    ("trilhora/ui/Planted.h", "trilhora/app/MainComponent.h", False),
    ("trilhora/ui/Planted.h", "trilhora/cifras/editor/CifraEditor.h", False),
    ("trilhora/audio/ui/Planted.h", "trilhora/app/MainComponent.h", False),
    ("trilhora/live/Planted.h", "trilhora/library/LibraryScreen.h", False),
    ("trilhora/cifras/Planted.h", "trilhora/cifras/editor/CifraEditor.h", False),
    ("common/net/Planted.h", "trilhora/model/Library.h", False),
    ("common/platform/Planted.h", "groovana/engine/Kit.h", False),
    ("groovana/engine/Planted.h", "trilhora/model/Library.h", False),
    ("groovana/engine/Planted.h", "groovana/plugin/PluginProcessor.h", False),
    ("trilhora/ui/Planted.h", "../app/MainComponent.h", False),
    ("trilhora/selftest/Planted.h", "trilhora/app/MainComponent.h", False),
    ("trilhora/update/Planted.h", "trilhora/ui/Palette.h", False),
    ("trilhora/live/Planted.h", "trilhora/audio/ui/WaveformView.h", True),
    ("trilhora/ui/Planted.h", "trilhora/audio/AudioEngine.h", True),
    ("groovana/plugin/Planted.h", "common/net/HttpServer.h", True),
    ("trilhora/app/Planted.h", "trilhora/live/LiveScreen.h", True),
    ("trilhora/selftest/Planted.h", "trilhora/update/UpdateCheck.h", True),
]

def run_check (tree):
    return subprocess.run ([sys.executable, script, tree], capture_output=True, text=True)

failures = []
whole = run_check (root)
if whole.returncode != 0:
    failures.append ("the tree itself:\n" + whole.stderr)

with tempfile.TemporaryDirectory () as temp:
    for top in ("common", "trilhora", "groovana"):
        shutil.copytree (os.path.join (root, top), os.path.join (temp, top))
    for planted, included, passes in cases:
        path = os.path.join (temp, planted)
        os.makedirs (os.path.dirname (path), exist_ok=True)
        with open (path, "w") as f:
            f.write ('#pragma once\n#include "%s"\n' % included)
        result = run_check (temp)
        os.remove (path)
        if (result.returncode == 0) != passes:
            failures.append ("%s including %s: expected %s, got %d %s"
                             % (planted, included, "pass" if passes else "failure",
                                result.returncode, result.stderr))
        elif not passes and planted not in result.stderr:
            failures.append ("%s: the failure does not name the file: %s" % (planted, result.stderr))

for failure in failures:
    print (failure)
sys.exit (1 if failures else 0)

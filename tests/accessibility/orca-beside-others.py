#!/usr/bin/python3
"""Starts Orca as its own command does, with the same arguments, as one screen
reader among others: it neither stops another Orca of the user nor refuses to
start beside one. The command finds other Orcas by the process name "orca"
(for --replace, and to refuse a second), which this one leaves alone and does
not take. Orca 43 and 48 name those functions otherOrcas and setProcessName,
Orca 51 other_orcas and set_process_name.
Usage: orca-beside-others.py ORCA-ARGUMENTS..."""

import importlib.machinery
import importlib.util
import sys

ORCA = "/usr/bin/orca"
SPELLINGS = (("otherOrcas", "setProcessName"), ("other_orcas", "set_process_name"))

loader = importlib.machinery.SourceFileLoader("orca_command", ORCA)
command = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
loader.exec_module(command)
names = next((pair for pair in SPELLINGS if all(hasattr(command, name) for name in pair)), None)
if names is None or not hasattr(command, "main"):
    sys.exit(f"orca-beside-others: {ORCA} no longer looks for other Orcas as this expects; "
             "it cannot be started beside them")
others, process_name = names
setattr(command, others, lambda: [])
setattr(command, process_name, lambda name: False)
sys.exit(command.main())

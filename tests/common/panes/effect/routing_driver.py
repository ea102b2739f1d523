"""The routing view's running-program driver (display, program, view finder) for the effect
section's other drivers. Loaded by its path: it shares their file name."""
import importlib.util
import os
import sys

ROUTING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "routing")
sys.path.insert(0, ROUTING)


def load():
    spec = importlib.util.spec_from_file_location("routing_running_program", os.path.join(ROUTING, "running_program.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def run(main, shared):
    """Runs a driver's main on its two arguments and ends with its problems printed."""
    main(sys.argv[1], sys.argv[2])
    for p in shared.PROBLEMS:
        print(p)
    sys.exit(1 if shared.PROBLEMS else 0)

"""The Windows program's window on a virtual display: it opens, shows frames
and ends the run when Escape is pressed (run through xvfb-run; xdotool finds
the window and presses the key).

    window_under_wine.py --emulator WINE_RUN --program TESTCART.EXE --roms DIR
"""
import argparse
import os
import subprocess
import sys
import time
import unittest

ARGS = None
TITLE = "Varnix Test Cartridge"


def xdotool(*args, timeout=10):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True, timeout=timeout)


class Window(unittest.TestCase):
    def test_the_window_opens_and_escape_ends_the_run(self):
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        # Far more frames than the test waits: only Escape ends it in time.
        cmd = [ARGS.emulator, ARGS.program, "--rom-path", ARGS.roms, "--frames", "100000", "--scale", "2"]
        p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        try:
            window = ""
            deadline = time.monotonic() + 60
            while not window and time.monotonic() < deadline and p.poll() is None:
                found = xdotool("search", "--onlyvisible", "--name", TITLE)
                window = found.stdout.split()[0] if found.stdout.split() else ""
                time.sleep(0.5)
            self.assertTrue(window, "no window named %r appeared" % TITLE)
            time.sleep(2)  # a few frames in the window
            self.assertIsNone(p.poll(), "the run ended before Escape")
            xdotool("windowfocus", "--sync", window)
            xdotool("key", "--clearmodifiers", "Escape")
            _, err = p.communicate(timeout=30)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
        err = err.decode("utf-8", "replace")
        self.assertEqual(p.returncode, 0, err)
        self.assertIn("[varnixrecomp] vxtest: ", err)
        self.assertIn("[exec] native blocks ", err)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--emulator", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--roms", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()

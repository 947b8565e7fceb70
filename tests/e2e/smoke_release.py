#!/usr/bin/env python3
"""Smoke check of the release build as shipped: under Xvfb the window titled PAVIN.APP appears,
a screenshot shows what a user sees (with no network the shipped address cannot load, and that
is part of what is shown), and Ctrl+Q ends the process with status 0.

    tests/e2e/smoke_release.py --binary build/release/lumex --artifacts build/e2e/artifacts
"""

import time
import unittest

import harness
from harness import session


class ReleaseSmoke(unittest.TestCase):
    def test_window_appears_and_quit_ends_with_status_0(self):
        app = session().launch(name="lumex-release")
        try:
            app.wait_window(timeout=60)
            self.assertEqual(app.title(), harness.WINDOW_TITLE)
            # Let the load of the shipped address succeed or fail before the picture is taken.
            time.sleep(5)
            self.assertTrue(app.running(), app.stderr())
            self.assertGreater(app.screenshot("release-smoke").stat().st_size, 0)
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0, app.stderr())
        finally:
            app.kill()


if __name__ == "__main__":
    harness.main()

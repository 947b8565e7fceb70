"""The translation catalogues against the code: the template holds every text the code marks
(remade by scripts/translations and compared), and every language's catalogue translates each of
them, with no guess left fuzzy, and keeps every {slot} and printf directive of the English.

    python3 tests/po/check_catalogues.py <source folder>
"""

import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else Path(__file__).parents[2]
PO = SOURCE / "po"
SLOTS = re.compile(r"\{[a-z_]+\}|%[lu]*[dsu]")


def entries(path):
    """{msgid: [msgstr, ...]} of a catalogue, the header left out (read by msgcat into one line
    per string)."""
    text = subprocess.run(["msgcat", "--no-wrap", "--no-location", str(path)], capture_output=True,
                          text=True, check=True).stdout
    found, current, key = {}, None, None

    def unquote(line):
        return line.split(" ", 1)[1][1:-1].encode().decode("unicode_escape").encode(
            "latin-1").decode("utf-8")

    for line in text.splitlines():
        if line.startswith("msgid "):
            current, key = unquote(line), "id"
        elif line.startswith(("msgstr ", "msgstr[")):
            if current:
                found.setdefault(current, []).append(unquote(line))
        elif line.startswith("msgid_plural "):
            found.setdefault(current, [])
    return found


class Catalogues(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.languages = [l.strip() for l in (PO / "LINGUAS").read_text().splitlines()
                         if l.strip() and not l.startswith("#")]
        cls.template = entries(PO / "lumex.pot")

    def test_template_holds_every_marked_text(self):
        with tempfile.TemporaryDirectory() as folder:
            remade = Path(folder) / "lumex.pot"
            subprocess.run([str(SOURCE / "scripts" / "translations"), str(remade)], check=True,
                           capture_output=True)
            self.assertEqual(sorted(entries(remade)), sorted(self.template),
                             "po/lumex.pot is out of date: run scripts/translations")

    def test_every_language_translates_every_text(self):
        self.assertEqual(sorted(self.languages), ["de", "es", "fr"])
        for language in self.languages:
            with self.subTest(language=language):
                po = PO / f"{language}.po"
                done = subprocess.run(["msgfmt", "--check", "--statistics", "-o", "/dev/null",
                                       str(po)], capture_output=True, text=True)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertNotIn("untranslated", done.stderr)
                self.assertNotIn("fuzzy", done.stderr)
                translated = entries(po)
                self.assertEqual(sorted(translated), sorted(self.template))
                for text, forms in translated.items():
                    for form in forms:
                        self.assertEqual(sorted(SLOTS.findall(form)), sorted(SLOTS.findall(text)),
                                         f"{language}: {text!r} -> {form!r}")


if __name__ == "__main__":
    unittest.main(verbosity=2)

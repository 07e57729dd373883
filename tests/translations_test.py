"""The message catalogues: the template made from the sources and the translations of it."""

import os
import re
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PO = os.path.join(HERE, "../po")
# The template the build made from the sources.
BUILT_POT = os.environ.get("LEXARO_POT", os.path.join(HERE, "../build/lexaro.pot"))

# Texts that share one menu or one dialog, whose keys must differ: the menu's
# Start and Stop, and Show and Hide, take the same place in turn.
MENU = [["&Settings"], ["&About"], ["S&tart", "S&top"], ["S&how", "&Hide"], ["&Close"]]
DIALOG = [["&Selected dictionary"], ["Show &method"], ["&Fonts and Colors"], ["Show &time"],
          ["&Window size"], ["Lea&rning"], ["&Learn from my marks"],
          ["Forget the progress of this &dictionary"],
          # On Windows, the global keys' group and its labels.
          ["&Keyboard shortcuts"], ["S&how or hide"], ["&Next pair"], ["&I know it"],
          ["Show it a&gain"]]


def without_creation_date(text):
    return re.sub(r'(?m)^"POT-Creation-Date: .*\n', "", text)


def entries(path):
    """The catalogue's translations by their message ids (the header left out)."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = {}
    for block in text.split("\n\n"):
        parts = re.findall(r'(?ms)^(msgid|msgstr) ((?:"(?:[^"\\]|\\.)*"\n?)+)', block)
        if len(parts) == 2:
            msgid, msgstr = ("".join(re.findall(r'"((?:[^"\\]|\\.)*)"', value))
                             for _, value in parts)
            if msgid:
                found[msgid] = msgstr
    return found


def key(text):
    return text[text.index("&") + 1].lower()


class Translations(unittest.TestCase):

    def test_the_template_in_the_sources_is_the_one_the_sources_make(self):
        with open(os.path.join(PO, "lexaro.pot"), encoding="utf-8") as f:
            kept = f.read()
        with open(BUILT_POT, encoding="utf-8") as f:
            made = f.read()
        self.assertEqual(without_creation_date(kept), without_creation_date(made),
                         "po/lexaro.pot is out of date: cmake --build build --target pot")

    def test_every_translation_keeps_the_keys_of_a_menu_or_dialog_apart(self):
        languages = [name for name in os.listdir(PO) if name.endswith(".po")]
        self.assertIn("ru.po", languages)
        for name in languages:
            translated = entries(os.path.join(PO, name))
            for group in (MENU, DIALOG):
                for choice in ([place[0] for place in group], [place[-1] for place in group]):
                    with self.subTest(language=name, texts=choice):
                        keys = [key(translated[text]) for text in choice]
                        self.assertEqual(len(set(keys)), len(keys), keys)


if __name__ == "__main__":
    unittest.main()

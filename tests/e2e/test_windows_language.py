"""The Windows executable under Wine finds its Russian texts beside it."""

import unittest

from harness import SETTINGS_TITLE_RU
from wine import WineSession


class WindowsLanguage(WineSession):

    def test_a_russian_user_gets_the_russian_texts_from_the_catalogue_beside_the_program(self):
        # Wine takes the Windows user language from the locale it starts in.
        self.use_russian_locale()
        self.assertEqual(self.settings_title(), SETTINGS_TITLE_RU)


if __name__ == "__main__":
    unittest.main()

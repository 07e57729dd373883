"""The Windows executable under Wine: starting, closing and refusing to start."""

import os
import unittest

from cases import KEY_ORDER, LifecycleCases
from wine import WineSession


class WindowsLifecycle(LifecycleCases, WineSession):

    # The global keys, which only Windows has.
    key_order = KEY_ORDER + ["[Keys]", "ShowHide", "Next", "Known", "Again"]

    def test_the_users_file_overrides_the_system_wide_one(self):
        os.makedirs(os.path.dirname(self.system_config_path), exist_ok=True)
        with open(self.system_config_path, "w", encoding="utf-8", newline="\r\n") as f:
            f.write("[Window]\nPosX=10\nPosY=20\nWidth=300\nHeight=90\n")
        self.write_config("[Window]\nPosX=100\n")
        self.start()
        [card] = self.wait_windows()
        self.assertEqual(self.geometry(card), (100, 20, 300, 90))


if __name__ == "__main__":
    unittest.main()

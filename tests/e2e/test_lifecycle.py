"""Starting, closing and refusing to start, as a user meets them."""

import unittest

from cases import LifecycleCases
from harness import Session


class Lifecycle(LifecycleCases, Session):

    def test_the_card_is_a_yellow_field_in_a_black_frame_with_both_texts(self):
        self.write_config("[Window]\nPosX=100\nPosY=100\n")
        self.start()
        self.wait_windows()
        self.wait_for_pixel(101, 101, (255, 255, 0))
        pixels = self.screenshot(100, 100, 250, 75)
        black, yellow = (0, 0, 0), (255, 255, 0)
        for x, y in [(125, 0), (125, 74), (0, 37), (249, 37)]:
            self.assertEqual(pixels[y][x], black, (x, y))
        for x, y in [(1, 1), (248, 1), (1, 73), (248, 73)]:
            self.assertEqual(pixels[y][x], yellow, (x, y))
        blue_rows = {y for y, row in enumerate(pixels) for r, g, b in row if b > 100 and b > r}
        red_rows = {y for y, row in enumerate(pixels) for r, g, b in row
                    if r > 200 and g < 180 and b < 80}
        self.assertTrue(blue_rows and red_rows)
        self.assertLessEqual(max(blue_rows), 38)
        self.assertGreaterEqual(min(red_rows), 36)


if __name__ == "__main__":
    unittest.main()

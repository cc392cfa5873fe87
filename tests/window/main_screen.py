"""The program's main screen as the window scenarios and the probe look at it: its size,
its 16 colours as the window shows them, and the places they click and watch."""

WIDTH, HEIGHT = 640, 480

# The standard 16-colour palette, in the order of the program's colour numbers (by which
# its icon tile names its colours).
PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
           (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
           (255, 85, 255), (255, 255, 85), (255, 255, 255)]
BLACK, BLUE, RED, LIGHT_GREY, LIGHT_GREEN, YELLOW = (PALETTE[i] for i in (0, 1, 4, 7, 10, 14))

# Where a click lands, in screen pixels: the toolbar's buttons, the close box and piano key 5
# (147 Hz).
OPEN_BUTTON, SAVE_AS_BUTTON, QUIT_BUTTON, CLOSE_BOX = (75, 40), (170, 40), (220, 40), (629, 8)
PIANO_KEY_5 = (226, 230)
# The columns of the toolbar captions that turn yellow while their command runs.
OPEN_CAPTION, SAVE_AS_CAPTION = range(60, 100), range(150, 206)


def caption_lit(shot, columns=SAVE_AS_CAPTION):
    """Whether a toolbar caption (SAVE AS's by default) shows in yellow."""
    return any(shot.pixel(x, y) == YELLOW for y in range(40, 59) for x in columns)

"""The page's icon, web/favicon.png, is the program's icon as the build draws it today.
When it fails, copy the build's 32x32 icon (desktop/icons/hicolor/32x32/apps/tonquill.png
in the build tree) over web/favicon.png."""
import sys

from PIL import Image

kept_path, drawn_path = sys.argv[1:3]
with Image.open(kept_path) as kept, Image.open(drawn_path) as drawn:
    if kept.size != drawn.size or list(kept.convert("RGB").getdata()) != list(drawn.convert("RGB").getdata()):
        print(f"{kept_path} ({kept.size}) is not the icon the build draws, {drawn_path} ({drawn.size})")
        sys.exit(1)
print("the page's icon is the program's")

"""cmake --install into a scratch DESTDIR, then what a desktop makes of it: the menu
entry, the AppStream metainfo, the tune file type, the icons and the manuals, each
checked by the desktop's own tools."""
import argparse
import configparser
import os
import pathlib
import subprocess
import sys
import tempfile

from PIL import Image

parser = argparse.ArgumentParser()
parser.add_argument("--build", required=True)
parser.add_argument("--version", required=True)
args = parser.parse_args()

AppId = "example.tonquill.Tonquill"
TuneType = "application/x-tonquill-tune"
IconSizes = [16, 32, 48, 64, 128, 256]
# A tune of two events: 110 Hz at once, then a rest after 0.25 s.
TuneBytes = b"Zel_v2" + bytes([0, 0, 110, 0, 25, 0, 0, 0])

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def run(*command, env=None):
    return subprocess.run(command, capture_output=True, text=True, env=env, timeout=120)


with tempfile.TemporaryDirectory(prefix="tonquill-install-") as scratch:
    scratch = pathlib.Path(scratch)
    dest = scratch / "dest"
    r = run("cmake", "--install", args.build, "--prefix", "/usr",
            env=dict(os.environ, DESTDIR=str(dest)))
    if r.returncode != 0:
        print("cmake --install failed:\n" + r.stdout + r.stderr)
        sys.exit(1)
    usr = dest / "usr"
    share = usr / "share"

    # The programs.
    for program in ["tonquill", "tonquill-export", "tonquill-import"]:
        path = usr / "bin" / program
        if check(os.access(path, os.X_OK), f"{path} missing or not executable"):
            r = run(str(path), "--version")
            check(r.stdout == f"{program} {args.version}\n", f"installed {program} --version: {r.stdout!r}")

    # The menu entry.
    desktop = share / "applications" / f"{AppId}.desktop"
    r = run("desktop-file-validate", str(desktop))
    check(r.returncode == 0 and r.stdout + r.stderr == "",
          f"desktop-file-validate: {r.returncode} {r.stdout}{r.stderr}")
    if desktop.exists():
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(desktop)
        e = entry["Desktop Entry"]
        check(e.get("Exec") == "tonquill %f", f"Exec={e.get('Exec')}")
        # The window's class (tests/window: window_class) names the entry.
        check(e.get("StartupWMClass") == AppId, f"StartupWMClass={e.get('StartupWMClass')}")
        check(TuneType in e.get("MimeType", "").split(";"), f"MimeType={e.get('MimeType')}")
        categories = e.get("Categories", "").split(";")
        check("Audio" in categories and "Music" in categories, f"Categories={e.get('Categories')}")
        check((share / "icons/hicolor/48x48/apps" / (e.get("Icon", "") + ".png")).exists(),
              f"Icon={e.get('Icon')} names no installed icon")

    # The metainfo: valid, with this version and the main screen as its screenshot.
    metainfo = share / "metainfo" / f"{AppId}.metainfo.xml"
    r = run("appstreamcli", "validate", "--no-net", str(metainfo))
    check(r.returncode == 0 and "\nE:" not in "\n" + r.stdout,
          f"appstreamcli validate: {r.returncode}\n{r.stdout}{r.stderr}")
    if metainfo.exists():
        text = metainfo.read_text()
        check(f'<release version="{args.version}"' in text, "metainfo has no release of this version")
        check("main-screen.png" in text, "metainfo has no screenshot of the main screen")

    # The tune file type, as a file manager sees it: by the name and by the bytes.
    r = run("update-mime-database", str(share / "mime"))
    check(r.returncode == 0, f"update-mime-database: {r.stderr}")
    files = scratch / "files"
    files.mkdir()
    (files / "x.zel").write_bytes(TuneBytes)
    (files / "x").write_bytes(TuneBytes)
    (files / "not-a-tune").write_bytes(b"Zel_v1" + TuneBytes[6:])
    mime_env = dict(os.environ, XDG_DATA_DIRS=f"{share}:/usr/share", XDG_DATA_HOME=str(scratch / "home"))
    for name, wanted in [("x.zel", True), ("x", True), ("not-a-tune", False)]:
        r = run("gio", "info", "--attributes=standard::content-type", str(files / name), env=mime_env)
        found = TuneType in r.stdout
        check(r.returncode == 0 and found == wanted,
              f"gio info {name}: {r.stdout.strip()} {r.stderr.strip()}")

    # The icons: PNGs of their folder's size, each the 16-pixel icon scaled up by a whole
    # factor, so every size shows the same picture.
    small = None
    for size in IconSizes:
        path = share / f"icons/hicolor/{size}x{size}/apps/tonquill.png"
        if not check(path.exists(), f"{path} missing"):
            continue
        with Image.open(path) as image:
            check(image.format == "PNG" and image.size == (size, size), f"{path}: {image.format} {image.size}")
            pixels = image.convert("RGBA")
            if small is None:
                small = pixels
            check(pixels.resize((16, 16), Image.NEAREST).tobytes() == small.tobytes()
                  and small.resize((size, size), Image.NEAREST).tobytes() == pixels.tobytes(),
                  f"{path} is not the 16-pixel icon scaled up")
    if small is not None:
        check(len(set(small.getdata())) >= 4, "the icon is nearly blank")

    # The manuals render without a warning and say what a user looks for.
    wanted = {
        "tonquill": ["KEYS", "MOUSE", "TUNE FILES", "ENVIRONMENT", "EXIT STATUS", "TONQUILL_SPEAKER",
                     "SDL_VIDEODRIVER", "./--help", "Zel_v2"],
        "tonquill-export": ["COMMANDS", "EXIT STATUS", "--version", "Zel_v2"],
        "tonquill-import": ["TIMING", "EXIT STATUS", "--voice", "RTTTL", "beep"],
    }
    for page, words in wanted.items():
        path = share / f"man/man1/{page}.1.gz"
        r = run("man", "--warnings", "-l", str(path), env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        check(r.returncode == 0 and r.stderr == "", f"man {page}: {r.returncode} {r.stderr}")
        for word in words:
            check(word in r.stdout, f"man {page} does not mention {word}")

    # Uninstalled, nothing of the program is left, and no file manager takes a .zel file
    # for a tune any more.
    r = run("cmake", "--build", args.build, "--target", "uninstall", env=dict(os.environ, DESTDIR=str(dest)))
    check(r.returncode == 0, f"uninstall: {r.returncode} {r.stdout}{r.stderr}")
    left = [str(p.relative_to(dest)) for p in dest.rglob("*")
            if p.is_file() and ("tonquill" in p.name.lower() or b"tonquill" in p.read_bytes().lower())]
    check(left == [], f"left after uninstall: {left}")
    r = run("gio", "info", "--attributes=standard::content-type", str(files / "x.zel"), env=mime_env)
    check(r.returncode == 0 and TuneType not in r.stdout, f"gio info x.zel after uninstall: {r.stdout.strip()}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)

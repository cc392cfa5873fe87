"""cmake --install into a scratch DESTDIR, then what a desktop makes of it: the menu
entry, the AppStream metainfo, the tune file type, the icons and the manuals, each
checked by the desktop's own tools. Then installs into several prefixes and their
uninstalls, which leave every tree as it was."""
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
# Another program's file type and menu entry, there before the install.
OwnType = """<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="text/x-own-notes"><comment>Own notes</comment><glob pattern="*.ownnotes"/></mime-type>
</mime-info>
"""
OwnEntry = "[Desktop Entry]\nType=Application\nName=Own notes\nExec=own-notes %f\nMimeType=text/x-own-notes;\n"

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def run(*command, env=None):
    return subprocess.run(command, capture_output=True, text=True, env=env, timeout=120)


# The environment of an install or uninstall: DESTDIR and PREFIX only as given.
def install_env(destdir=None, prefix=None):
    env = {k: v for k, v in os.environ.items() if k not in ("DESTDIR", "PREFIX")}
    env.update({k: str(v) for k, v in [("DESTDIR", destdir), ("PREFIX", prefix)] if v is not None})
    return env


def install(prefix, destdir=None):
    r = run("cmake", "--install", args.build, "--prefix", str(prefix), env=install_env(destdir))
    if r.returncode != 0:
        print(f"cmake --install --prefix {prefix} failed:\n" + r.stdout + r.stderr)
        sys.exit(1)


def uninstall(destdir=None, prefix=None):
    return run("cmake", "--build", args.build, "--target", "uninstall", env=install_env(destdir, prefix))


def tree(root):
    """Every path under root, with a file's bytes: all that must be as it was."""
    return {str(p.relative_to(root)): p.read_bytes() if p.is_file() else None for p in root.rglob("*")}


def check_tree(before, after, what):
    left = sorted(after.keys() - before.keys())
    lost = sorted(before.keys() - after.keys())
    changed = sorted(p for p in before.keys() & after.keys() if before[p] != after[p])
    check(not (left or lost or changed), f"{what}: left {left}, lost {lost}, changed {changed}")


def content_type(path, share, home):
    env = dict(os.environ, XDG_DATA_DIRS=f"{share}:/usr/share", XDG_DATA_HOME=str(home))
    r = run("gio", "info", "--attributes=standard::content-type", str(path), env=env)
    return r.stdout.strip() + r.stderr.strip()


with tempfile.TemporaryDirectory(prefix="tonquill-install-") as scratch:
    scratch = pathlib.Path(scratch)
    dest = scratch / "dest"
    install("/usr", destdir=dest)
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
    r = uninstall(destdir=dest)
    check(r.returncode == 0, f"uninstall: {r.returncode} {r.stdout}{r.stderr}")
    left = [str(p.relative_to(dest)) for p in dest.rglob("*")
            if p.is_file() and ("tonquill" in p.name.lower() or b"tonquill" in p.read_bytes().lower())]
    check(left == [], f"left after uninstall: {left}")
    r = run("gio", "info", "--attributes=standard::content-type", str(files / "x.zel"), env=mime_env)
    check(r.returncode == 0 and TuneType not in r.stdout, f"gio info x.zel after uninstall: {r.stdout.strip()}")

# Two prefixes under one DESTDIR, one with a MIME folder of its own, the other installed
# twice: the uninstall of one prefix takes away that install alone, a plain one the rest,
# each down to the folders it made; the folders that were there before stay.
with tempfile.TemporaryDirectory(prefix="tonquill-uninstall-") as scratch:
    stage = pathlib.Path(scratch) / "stage"
    own = stage / "home/me/.local/share/mime/packages/own.xml"
    own.parent.mkdir(parents=True)
    own.write_text(OwnType)
    before = tree(stage)
    for prefix in ["/usr/local", "/home/me/.local", "/usr/local"]:
        install(prefix, destdir=stage)
        check((stage / prefix[1:] / "bin/tonquill").exists(), f"nothing installed in {prefix}")
    installed = tree(stage)
    r = uninstall(destdir=stage, prefix="/usr/local")
    check(r.returncode == 0, f"uninstall of /usr/local: {r.returncode} {r.stdout}{r.stderr}")
    check_tree({p: v for p, v in installed.items() if p != "usr" and not p.startswith("usr/")}, tree(stage),
               "after the uninstall of /usr/local")
    r = uninstall(destdir=stage)
    check(r.returncode == 0, f"uninstall of the rest: {r.returncode} {r.stdout}{r.stderr}")
    check_tree(before, tree(stage), "after both uninstalls")
    r = uninstall(destdir=stage)
    check(r.returncode != 0 and "Nothing of this build is recorded" in r.stdout + r.stderr,
          f"a third uninstall: {r.returncode} {r.stdout}{r.stderr}")

# Installed straight into two prefixes (no DESTDIR), the install brings the desktop's caches
# up to date and makes those missing. The uninstall takes away the caches it made with the
# folders, and brings up to date those that were there, which still know the prefix's own
# file type and menu entry.
with tempfile.TemporaryDirectory(prefix="tonquill-uninstall-") as scratch:
    scratch = pathlib.Path(scratch)
    direct = scratch / "direct"
    fresh = direct / "fresh"
    kept = direct / "kept"
    share = kept / "share"
    (share / "mime/packages").mkdir(parents=True)
    (share / "mime/packages/own.xml").write_text(OwnType)
    (share / "applications").mkdir()
    (share / "applications/own-notes.desktop").write_text(OwnEntry)
    (share / "icons/hicolor/16x16/apps").mkdir(parents=True)
    (share / "icons/hicolor/index.theme").write_text("[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps\n")
    Image.new("RGBA", (16, 16), (0, 128, 0, 255)).save(share / "icons/hicolor/16x16/apps/own-notes.png")
    for command in [["update-mime-database", share / "mime"], ["update-desktop-database", share / "applications"],
                    ["gtk-update-icon-cache", "-q", "-t", share / "icons/hicolor"]]:
        r = run(*map(str, command))
        check(r.returncode == 0, f"{command[0]}: {r.stderr}")
    files = scratch / "files"
    files.mkdir()
    (files / "x.zel").write_bytes(TuneBytes)
    (files / "x.ownnotes").write_text("notes\n")
    home = scratch / "home"
    before = tree(direct)
    for prefix in [fresh, kept]:
        install(prefix)
        check(TuneType in content_type(files / "x.zel", prefix / "share", home),
              f"installed in {prefix}, x.zel is not a tune")
    check((fresh / "share/mime/mime.cache").exists(), "the install made no MIME cache")
    check(TuneType in (share / "applications/mimeinfo.cache").read_text(), "mimeinfo.cache lacks the tune type")
    check(b"tonquill" in (share / "icons/hicolor/icon-theme.cache").read_bytes(), "the icon cache lacks the icon")
    for prefix in [fresh, kept]:
        r = uninstall(prefix=prefix)
        check(r.returncode == 0, f"uninstall of {prefix}: {r.returncode} {r.stdout}{r.stderr}")
    check_tree(before, tree(direct), "after the uninstalls of straight installs")
    check(TuneType not in content_type(files / "x.zel", share, home), "after the uninstall, x.zel is a tune")
    check("text/x-own-notes" in content_type(files / "x.ownnotes", share, home),
          "after the uninstall, the prefix's own type is unknown")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)

// Browser key events to key bytes: the desktop's byte table, as KeyboardEvent.key and
// .code report the keys, and which keys the browser must not act on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/web_keys.h"

namespace {

// One key event and what it must give. In `bytes` a leading 0 announces a second byte that names
// the key, as in {0, 59} for F1. The two results are independent: Alt+Left gives no bytes yet is
// kept from the browser, while Ctrl+C gives 3 and is not.
struct Case {
    const char* key;
    const char* code;
    bool alt, ctrl;
    std::vector<int> bytes;
    bool keptFromBrowser;
};

// Copies just the first `count` bytes, so a key that gives none compares equal to an empty list.
std::vector<int> BytesOf(const web::KeyPress& p) { return {p.bytes, p.bytes + p.count}; }

TEST(WebKeys, GiveTheDesktopsBytes) {
    const Case cases[] = {
        {"w", "KeyW", false, false, {'w'}, true},
        {"W", "KeyW", false, false, {'W'}, true},
        {"z", "KeyY", false, false, {'z'}, true},  // a German layout: the character counts
        {"é", "Digit2", false, false, {0x82}, true},
        {"€", "KeyE", false, false, {}, false},  // no code-page-437 byte
        {" ", "Space", false, false, {' '}, true},
        {"Enter", "Enter", false, false, {13}, true},
        {"Backspace", "Backspace", false, false, {8}, true},
        {"Tab", "Tab", false, false, {}, false},  // the page's focus moves on
        {"Escape", "Escape", false, false, {27}, true},
        {"r", "KeyR", true, false, {0, 19}, true},
        {"P", "KeyP", true, false, {0, 25}, true},
        {"®", "KeyR", true, false, {0, 19}, true},  // a Mac's Alt+R: the key's place
        {"1", "Digit1", true, false, {0, 120}, true},
        {"=", "Equal", true, false, {0, 131}, true},
        {"ArrowLeft", "ArrowLeft", true, false, {}, true},  // not the browser's Back
        {"c", "KeyC", false, true, {3}, false},
        {"z", "KeyZ", false, true, {26}, false},
        {"@", "KeyQ", true, true, {'@'}, false},  // AltGr on Windows types its character
        {"F1", "F1", false, false, {0, 59}, true},
        {"F10", "F10", false, false, {0, 68}, true},
        {"F5", "F5", false, false, {0, 63}, false},  // reload stays the browser's
        {"F12", "F12", false, false, {}, false},
        {"Home", "Home", false, false, {0, 71}, true},
        {"ArrowUp", "ArrowUp", false, false, {0, 72}, true},
        {"PageDown", "PageDown", false, false, {0, 81}, true},
        {"Delete", "Delete", false, false, {0, 83}, true},
        {"ArrowDown", "Numpad2", false, false, {'2'}, true},  // NumLock off: still its digit
        {"Enter", "NumpadEnter", false, false, {13}, true},
        {"Shift", "ShiftLeft", false, false, {}, false},
        {"Fn", "Fn", false, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.code + (c.alt ? " alt" : "") + (c.ctrl ? " ctrl" : ""));
        const web::KeyPress p = web::TranslateKey({c.key, c.code, c.alt, c.ctrl, false}, false);
        EXPECT_EQ(BytesOf(p), c.bytes);
        EXPECT_EQ(p.keepFromBrowser, c.keptFromBrowser);
        EXPECT_FALSE(p.toggleFullScreen);
    }
}

TEST(WebKeys, AHeldKeyCountsOnceExceptInTextEntry) {
    const web::KeyEvent held{"w", "KeyW", false, false, true};
    EXPECT_EQ(web::TranslateKey(held, false).count, 0);
    // A repeat that gives no bytes is still kept, or the browser would act on a key it was denied
    // at the first press.
    EXPECT_TRUE(web::TranslateKey(held, false).keepFromBrowser);
    EXPECT_EQ(BytesOf(web::TranslateKey(held, true)), std::vector<int>{'w'});
}

// A text entry ends on Tab; everywhere else Tab is the page's, so that the keyboard
// alone reaches the controls beside the screen.
TEST(WebKeys, TabIsTheProgramsOnlyInTextEntry) {
    const web::KeyEvent tab{"Tab", "Tab", false, false, false};
    EXPECT_EQ(web::TranslateKey(tab, false).count, 0);
    EXPECT_FALSE(web::TranslateKey(tab, false).keepFromBrowser);
    EXPECT_EQ(BytesOf(web::TranslateKey(tab, true)), std::vector<int>{9});
    EXPECT_TRUE(web::TranslateKey(tab, true).keepFromBrowser);
}

// Alt+Enter counts from both Enter keys, and the toggle gives no bytes, so the program never sees
// an Enter as well.
TEST(WebKeys, F11AndAltEnterToggleFullScreenOnce) {
    for (const web::KeyEvent& e :
         {web::KeyEvent{"F11", "F11", false, false, false}, web::KeyEvent{"Enter", "Enter", true, false, false},
          web::KeyEvent{"Enter", "NumpadEnter", true, false, false}}) {
        SCOPED_TRACE(std::string(e.code));
        const web::KeyPress p = web::TranslateKey(e, false);
        EXPECT_TRUE(p.toggleFullScreen);
        EXPECT_TRUE(p.keepFromBrowser);
        EXPECT_EQ(p.count, 0);
        web::KeyEvent repeat = e;
        repeat.repeat = true;
        // Text entry is on here, the mode in which a held key does repeat; the toggle must not, or
        // holding F11 would flip the window back and forth.
        EXPECT_FALSE(web::TranslateKey(repeat, true).toggleFullScreen);
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/import_checks.h"

namespace {

TEST(ImportBeep, BeepsOptionsWithItsDefaultsRepeatsAndDelays) {
    const std::vector<testsupport::TextCase> cases = {
        {"beep", {{20, 440}}},
        {"beep -f 1000 -l 100 -n -f 500 -l 50", {{7, 1000}, {5, 500}}},
        {"beep -f 1000 -l 100 --new -f 500 -l 50", {{7, 1000}, {5, 500}}},
        {"beep -f1000 -l100 -n -f500.4 -l50", {{7, 1000}, {5, 500}}},
        // -d between repeats, not after the last; -D after each.
        {"beep -f 300 -l 100 -r 3 -d 50", {{12, 300}, {12, 300}, {10, 300}}},
        // -D after the last tone is silence after the tune: left out.
        {"beep -f 300 -l 100 -D 200", {{10, 300}}},
        {"beep -f 300 -l 100 -r 2 -D 200 -n -f 600", {{10, 300}, {14, 0}, {10, 300}, {14, 0}, {20, 600}}},
        // The default delay of 100 ms between repeats: long enough for a rest.
        {"beep -r 2 -l 50", {{5, 440}, {4, 0}, {5, 440}}},
        // Commands in a script: continuations, ';', '&&', new lines, comments, quotes, paths.
        {"beep -f 200 \\\n  -l 100; /usr/bin/beep -f 400 -l 100 # the end\n", {{7, 200}, {10, 400}}},
        {"beep -f 200 -l 100 && beep -f '400' -l \"100\"\n\n# done", {{7, 200}, {10, 400}}},
        {"-f 200 -l 100", {{10, 200}}},
        // Longer than a slot holds: the rest of it in another.
        {"beep -l 1000000", {{65535, 440}, {34462, 440}}},
        // A frequency of 0 is silence.
        {"beep -f 200 -l 100 -n -f 0 -l 100 -n -f 200 -l 100", {{10, 200}, {4, 0}, {10, 200}}},
    };
    for (const testsupport::TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(testsupport::Import(testsupport::BytesOf(c.text)), c.slots);
    }
    const std::vector<std::pair<const char*, const char*>> bad = {
        {"beep -x 3", "not a beep option: \"-x\""},
        {"beep -f", "-f needs a value"},
        {"beep -f abc", "bad value \"abc\" for -f"},
        {"beep -r 0", "out of range"},
        {"beep -f 70000", "out of range"},
        {"beep -l 1.5", "bad value \"1.5\" for -l"},
        {"beep; ls -l", "not a beep command: \"ls\""},
        {"beep -f '300", "a quote that is never closed"},
    };
    testsupport::ExpectRefused(testsupport::TextCases(bad), importer::SourceFormat::Beep);
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/import_checks.h"

namespace {

TEST(ImportRtttl, SettingsInAnyOrderOrLeftOutAndEveryWayOfWritingANote) {
    const std::vector<testsupport::TextCase> cases = {
        // Quarter notes of 50 hundredths at 120 beats a minute; A5 = 880 Hz.
        {"t:d=4,o=5,b=120:a,a", {{47, 880}, {50, 880}}},
        {"t:d=4,b=120,o=5:a,a", {{47, 880}, {50, 880}}},
        {"t:o=5,d=4,b=120:a,a", {{47, 880}, {50, 880}}},
        {"t:o=5,b=120,d=4:a,a", {{47, 880}, {50, 880}}},
        {"t:b=120,d=4,o=5:a,a", {{47, 880}, {50, 880}}},
        {"t:b=120,o=5,d=4:a,a", {{47, 880}, {50, 880}}},
        {"d=4,o=5,b=120:a", {{50, 880}}},
        // Defaults d=4, o=6, b=63: a quarter of 0.952 s.
        {"t::a", {{95, 1760}}},
        {"t:a", {{95, 1760}}},
        {"t:b=120:a", {{50, 1760}}},
        {"t:o=4:a", {{95, 440}}},
        // Dots either side of the octave: half as long again.
        {"t:d=4,o=5,b=120:a.4,a4.", {{72, 440}, {75, 440}}},
        {"t:d=4,o=5,b=120:a.,a", {{72, 880}, {50, 880}}},
        // Sharps, and h for B; C#5 554.37 Hz, B5 987.77 Hz.
        {"t:d=4,o=5,b=120:c#,h,b,a#4", {{47, 554}, {47, 988}, {47, 988}, {50, 466}}},
        // Durations 1 to 32 at 75 beats a minute: 320, 160, 80, 40, 20 and 10 hundredths.
        {"t:d=4,o=5,b=75:1c,2c,4c,8c,16c,32c", {{317, 523}, {157, 523}, {77, 523}, {37, 523}, {17, 523}, {10, 523}}},
        // Spaces, capitals, new lines, a comma at the end.
        {" Tune Name : D = 8 , O = 5 , B = 120 :\n A , 4P ,\r\n 8 C# 6 , ", {{25, 880}, {44, 0}, {25, 1109}}},
        // A pause first is silence before the first tone: the tune starts with the tone.
        {"t:d=4,o=5,b=75:p,c", {{80, 523}}},
    };
    for (const testsupport::TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(testsupport::Import(testsupport::BytesOf(c.text)), c.slots);
    }
}

TEST(ImportRtttl, AMalformedNoteOrSettingIsNamedWithItsPlace) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"t:d=4,o=5,b=120:c,x,e", "malformed note 2 \"x\" at character 19"},
        {"t:d=4,o=5,b=120:c,c##", "note 2 \"c##\""},
        {"t:d=4,o=5,b=120:3c", "note 1 \"3c\""},
        {"t:d=4,o=5,b=120:64c", "note 1 \"64c\""},
        {"t:d=4,o=5,b=120:c10", "note 1 \"c10\""},
        {"t:d=4,o=5,b=120:c..", "note 1 \"c..\""},
        {"t:d=4,o=5,b=120:c.5.", "note 1 \"c.5.\""},
        {"t:d=4,o=5,b=120:c,,e", "note 2 \"\" at character 19"},
        {"t:d=4,o=5,b=120:8", "note 1 \"8\""},
        {"t:d=3:c", "bad setting \"d=3\" at character 3"},
        {"t:o=12:c", "bad setting \"o=12\""},
        {"t:x=1:c", "bad setting \"x=1\""},
        {"t:d4:c", "malformed setting \"d4\""},
        {"t:b=0:c", "bad setting \"b=0\""},
        {"a:b:c:d", "more than two ':'"},
    };
    testsupport::ExpectRefused(testsupport::TextCases(cases), importer::SourceFormat::Rtttl);
}

}  // namespace

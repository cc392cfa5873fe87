// The README and the man pages against the exit-code tables the usage texts are made
// from: the same codes, and each code described with its key words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tools/export_command.h"
#include "tools/import_command.h"

namespace {

using Descriptions = std::map<std::string, std::string>;  // code, without spaces: its text

// Codes are compared in this form, so "128 + n" and "128+n" would count as the same code.
std::string WithoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be in a plain char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A file that cannot be opened gives no lines. The documented codes are then empty and fail the
// comparison with a table that has rows.
std::vector<std::string> Lines(const std::string& leaf) {
    std::ifstream file(std::string(TONQUILL_SOURCE_DIR) + "/" + leaf);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// The README's `which`-th table of codes (0 the first).
Descriptions ReadmeTable(int which) {
    Descriptions codes;
    int seen = -1;
    bool inTable = false;
    for (const std::string& line : Lines("README.md")) {
        // Each header line raises the count, from -1 to 0 at the first table. Asked for table 1,
        // the first header therefore leaves inTable false and the second sets it.
        if (line == "| code | meaning |") inTable = ++seen == which;
        if (line.empty() || line[0] != '|') inTable = false;
        const std::size_t bar = line.find('|', 1);
        if (!inTable || line.rfind("|---", 0) == 0 || line == "| code | meaning |" || bar == std::string::npos)
            continue;
        // For "| 0 | done |" the second bar is at index 4: the three characters between the bars
        // become the code "0", and " done |" is kept as its text.
        codes[WithoutSpaces(line.substr(1, bar - 1))] = line.substr(bar + 1);
    }
    return codes;
}

// The man page's EXIT STATUS entries: .TP, .B code, then the text up to the next macro
// that starts an entry or a section.
Descriptions ManPageStatus(const std::string& leaf) {
    Descriptions codes;
    bool inSection = false;
    std::string code;
    bool afterTp = false;
    for (const std::string& line : Lines(leaf)) {
        if (line.rfind(".SH", 0) == 0) inSection = line == ".SH EXIT STATUS";
        // This has to be worked out before afterTp is overwritten, as it asks whether the previous
        // line was .TP.
        const bool entryStarts = afterTp && line.rfind(".B ", 0) == 0;
        afterTp = line == ".TP";
        // A .TP line also ends the entry before it, so text that follows without a .B line is
        // added to no code.
        if (!inSection || afterTp) {
            code.clear();
            continue;
        }
        if (entryStarts) {
            code = WithoutSpaces(line.substr(3));
            // Creates the entry even if no text follows, so a code without a description still
            // appears among the documented ones.
            codes[code];
        } else if (!code.empty()) {
            // The added blank keeps words apart where a line ends, so a key phrase broken over two
            // lines can still be found.
            codes[code] += line + " ";
        }
    }
    return codes;
}

// Compares the codes first and then the wording. The document's codes come sorted out of the map,
// so only the table's need sorting.
void ExpectFollowsTable(const Descriptions& document, const std::vector<exporter::ExitCodeRow>& table,
                        const std::string& name) {
    SCOPED_TRACE(name);
    std::vector<std::string> documented, tabled;
    for (const auto& entry : document) documented.push_back(entry.first);
    for (const exporter::ExitCodeRow& row : table) tabled.push_back(WithoutSpaces(row.code));
    std::sort(tabled.begin(), tabled.end());
    EXPECT_EQ(documented, tabled);
    for (const exporter::ExitCodeRow& row : table) {
        const auto found = document.find(WithoutSpaces(row.code));
        // The comparison above has already reported a missing code.
        if (found == document.end()) continue;
        // Only the document's text is lowered, so the key words must be in lower case in the
        // table.
        for (const char* word : row.keyWords)
            EXPECT_NE(Lower(found->second).find(word), std::string::npos)
                << "code " << row.code << " says " << found->second << " without \"" << word << "\"";
    }
}

TEST(ExitCodesTest, TheReadmeAndTheManPagesFollowTheTables) {
    // The README has to keep the export table before the import table, since they are told apart
    // by position alone.
    ExpectFollowsTable(ReadmeTable(0), exporter::ExportExitCodes(), "README, tonquill-export");
    ExpectFollowsTable(ReadmeTable(1), importer::ImportExitCodes(), "README, tonquill-import");
    ExpectFollowsTable(ManPageStatus("desktop/tonquill-export.1.in"), exporter::ExportExitCodes(), "man page, export");
    ExpectFollowsTable(ManPageStatus("desktop/tonquill-import.1.in"), importer::ImportExitCodes(), "man page, import");
}

// The usage texts carry every row of the tables.
TEST(ExitCodesTest, TheUsageTextsListEveryCode) {
    std::ostringstream exportHelp, importHelp, err;
    std::istringstream in;
    ASSERT_EQ(exporter::RunExport({"help"}, exportHelp, err), exporter::ExitDone);
    ASSERT_EQ(importer::RunImport({"--help"}, in, importHelp, err), importer::ImportDone);
    for (const auto& [help, table] : {std::pair{exportHelp.str(), exporter::ExportExitCodes()},
                                      std::pair{importHelp.str(), importer::ImportExitCodes()}})
        for (const exporter::ExitCodeRow& row : table) {
            // The blank after the code and the two before it mark off the whole code: "  1 " is
            // not found in a line that starts with "  10 ".
            const std::string line = std::string(row.code) + " ";
            EXPECT_NE(help.find(row.meaning), std::string::npos) << row.code;
            EXPECT_NE(help.find("  " + line), std::string::npos) << row.code;
        }
}

}  // namespace

/*
 * Makes a uniquely named folder, lists and reads what a test put there, and takes it away again.
 * folder_ is the one piece of state: it is set only once the folder exists and emptied on removal,
 * so removing after a failed start, or a second time, does nothing.
 */
#include "tests/support/scratch_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace testsupport {

bool ScratchFolder::MakeFolder(const std::string& prefix) {
    std::string pattern = ::testing::TempDir() + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    folder_ = pattern;
    return true;
}

void ScratchFolder::RemoveFolder() {
    if (folder_.empty()) return;
    // A test may have taken its own rights away from a folder inside, to see a save fail.
    std::error_code ec;
    // Rights are added to a directory before the iterator steps into it. Symbolic links are passed
    // over, so that no rights change on what they point to.
    for (std::filesystem::recursive_directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(folder_, ec);
    folder_.clear();
}

std::vector<std::string> ScratchFolder::Files() const {
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ScratchFolder::Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testsupport

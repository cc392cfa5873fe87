// A folder of a test's own under the test temporary directory, for tests whose subject
// is files: made in SetUp, removed with everything in it in TearDown, whatever rights
// the test left on the folders inside.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class ScratchFolder {
public:
    // False when the folder could not be made.
    bool MakeFolder(const std::string& prefix);
    void RemoveFolder();

    const std::filesystem::path& Folder() const { return folder_; }
    std::string Path(const std::string& leaf) const { return (folder_ / leaf).string(); }
    // The names of what the folder holds, sorted.
    std::vector<std::string> Files() const;
    static std::string Contents(const std::string& path);

private:
    std::filesystem::path folder_;
};

}  // namespace testsupport

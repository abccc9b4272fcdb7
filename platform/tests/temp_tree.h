// A temporary folder for one test, removed with everything below it when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace platform::testing {

class TempTree {
public:
    TempTree() {
        auto base = std::filesystem::temp_directory_path() / "trev-test-XXXXXX";
        std::string pattern = base.string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
    }
    ~TempTree() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::string Folder() const { return root_.string() + "/"; }

    // Writes a file (making its folders) and returns its path.
    std::filesystem::path Write(const std::string& relative, const std::string& content = "x") const {
        auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

private:
    std::filesystem::path root_;
};

}  // namespace platform::testing

// A directory of its own for each test, removed with everything in it.
#pragma once

#include <string>

namespace memlens::testing {

class scoped_temp_dir {
public:
    scoped_temp_dir();
    ~scoped_temp_dir();

    scoped_temp_dir(const scoped_temp_dir&) = delete;
    scoped_temp_dir& operator=(const scoped_temp_dir&) = delete;

    const std::string& path() const { return path_; }
    // `name` inside the directory.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace memlens::testing

// One name at a time below a folder, never through a link: the same
// answers with openat2 and without it, as on an older kernel.
#include "rip/beneath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

TEST(Beneath, NoLinkIsPassedWithOpenat2OrWithout) {
    const testing::scoped_temp_dir dir;
    testing::put_file(dir.file("file"), std::vector<std::uint8_t>{1});
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0777), 0);
    ASSERT_EQ(::symlink("file", dir.file("link").c_str()), 0);
    ASSERT_EQ(::symlink("folder", dir.file("folder-link").c_str()), 0);
    ASSERT_EQ(::symlink("/etc", dir.file("outside").c_str()), 0);
    const owned_fd top(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(top.is_open());
    struct open_case {
        const char* name;
        int flags;
        // 0: opened.
        int error;
    };
    const open_case cases[] = {
        {"file", O_RDONLY, 0},
        {"folder", O_RDONLY | O_DIRECTORY, 0},
        {"link", O_RDONLY, ELOOP},
        {"folder-link", O_RDONLY | O_DIRECTORY, ELOOP},
        {"outside", O_RDONLY | O_DIRECTORY, ELOOP},
        {"link", O_WRONLY | O_CREAT | O_EXCL, EEXIST},
        {"folder/file", O_RDONLY, EINVAL},
        {"..", O_RDONLY | O_DIRECTORY, EINVAL},
        {".", O_RDONLY | O_DIRECTORY, EINVAL},
        {"", O_RDONLY, EINVAL},
        {"missing", O_RDONLY, ENOENT},
    };
    for (const beneath_way way : {beneath_way::best, beneath_way::without_openat2}) {
        for (const open_case& each : cases) {
            SCOPED_TRACE(std::string(each.name) + (way == beneath_way::best ? " (openat2)" : " (openat)"));
            errno = 0;
            const owned_fd opened(open_beneath(top.get(), each.name, each.flags, 0666, way));
            EXPECT_EQ(opened.is_open(), each.error == 0);
            if (each.error != 0) {
                EXPECT_EQ(errno, each.error);
            }
        }
    }
}

}  // namespace
}  // namespace memlens

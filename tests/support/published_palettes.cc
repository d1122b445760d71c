#include "tests/support/published_palettes.h"

#include <gtest/gtest.h>

namespace memlens::testing {

const std::string pepto =
    "000000 ffffff 68372b 70a4b2 6f3d86 588d43 352879 b8c76f 6f4f25 433900 9a6759 444444 6c6c6c 9ad284 6c5eb5 959595";
const std::string colodore =
    "000000 ffffff 96282e 5bd6ce 9f2dad 41b936 2724c4 eff347 9f4815 5e3500 da5f66 474747 787878 91ff84 6864ff aeaeae";
const std::string vice_6569 =
    "000000 ffffff ab3c65 87f0cb b23def 5ed638 3a31ff ffff3b b76418 814c00 ea79a3 626262 949494 b2ff8d 8178ff cdcdcd";
const std::string vice_8565 =
    "000000 ffffff af3c58 7ef3d6 aa40f5 62d532 2c3dec ffff46 b7631e 775300 ee7b95 626262 949494 b7ff86 7385ff cdcdcd";
const std::string vice_6567 =
    "000000 ffffff a94764 8ae6cb 9a58b9 72bd67 1949b4 fff88d c46241 974000 e686a3 626262 949494 c6ffba 6291fb cdcdcd";
const std::string vice_8562 =
    "000000 ffffff ae475d 80e9d1 915abc 78bc63 104fa5 fff894 c36045 8f4400 ec859b 626262 949494 ccffb7 5897ec cdcdcd";

c64_colors colours_of(const std::string& words) {
    c64_colors colours{};
    std::size_t n = 0;
    for (std::size_t at = 0; at + 6 <= words.size() && n < colours.size(); at += 7) {
        const auto component = [&](std::size_t offset) {
            return static_cast<std::uint8_t>(std::stoul(words.substr(at + offset, 2), nullptr, 16));
        };
        colours[n++] = {component(0), component(2), component(4)};
    }
    EXPECT_EQ(n, colours.size()) << words;
    return colours;
}

}  // namespace memlens::testing

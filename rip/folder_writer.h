// Writing one snapshot's folder so that it is complete or absent at every
// instant: the files go into a new folder under a temporary name beside it,
// which is then renamed into place. Everything is reached from the output
// folder's descriptor, one name at a time, never through a symbolic link
// (beneath.h). An earlier rip's folder is swapped with the new one in one
// step and then removed, but only when it holds nothing but what its
// rip.json names and no input of the run; anything else of that name is
// the user's and is never touched.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rip/beneath.h"
#include "rip/earlier_rip.h"
#include "rip/output_folder.h"
#include "rip/rip_file.h"

namespace memlens {

// Writes `files` into `output`/`folder` (`folder` may have several parts,
// "a/b/game"; the folders above it are made when missing). Refuses (a
// refusal naming `input`, and the files by the names they would have had)
// when the name is taken by something that is not an earlier rip's folder,
// when a part of the way is a symbolic link, or when a step fails; the
// temporary folder is then gone, and whatever stood under the name is left
// as it was. A signal during the write removes the temporary folder
// (signal_cleanup.h). Returns a note when the earlier folder, swapped out,
// could not be removed.
std::optional<std::string> write_rip_folder(const output_folder& output, const std::string& folder,
                                            std::span<const rip_file> files, const std::string& input,
                                            const file_identities& inputs);

// A file of the run's own in the output folder (index.html, the page;
// index.json), written in two steps so that the run's files are flushed
// together: the constructor writes the bytes under a temporary name beside
// it, refusing (naming the file) one that is a symbolic link, anything but
// a regular file, or a file that does not begin with `head`, as every one
// memlens-rip writes there does (it is someone else's): it is kept;
// place() flushes the bytes and renames the file over the old one. A file
// never placed is removed.
class pending_run_file {
public:
    pending_run_file(const output_folder& output, const char* name, std::string_view head,
                     std::span<const std::uint8_t> content);
    ~pending_run_file();
    pending_run_file(const pending_run_file&) = delete;
    pending_run_file& operator=(const pending_run_file&) = delete;

    void place();

private:
    void forget();

    const output_folder* output_;
    const char* name_in_folder_;
    std::string shown_;
    std::string name_;
    std::string temporary_;
    owned_fd file_;
    bool is_placed_ = false;
};

// The page's name in the output folder.
constexpr const char* page_name = "index.html";

}  // namespace memlens

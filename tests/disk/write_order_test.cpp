// The order in which huespin-disk's writes reach the image, as strace
// sees them: each step synced before the next, so that a machine losing
// power part way leaves at worst lost clusters, never an entry that names
// clusters holding something else. And a write that fails part way says
// that the image may have changed.
#include "support/disk_images.h"

#include <regex>

namespace
{

// A floppy's areas, by where its bytes lie.
std::string area(std::uint64_t offset)
{
    constexpr std::uint64_t fats = 512;
    constexpr std::uint64_t root = std::uint64_t{19} * 512;
    constexpr std::uint64_t data = root + std::uint64_t{224} * 32;
    return offset < fats ? "boot" : offset < root ? "fat" : offset < data ? "root" : "data";
}

// The areas written and the syncs, in order, a run of each collapsed.
std::vector<std::string> steps(const std::string &trace)
{
    static const std::regex written(R"(pwrite64\(.*, ([0-9]+)\) += )");
    std::vector<std::string> seen;
    std::istringstream lines(trace);
    for (std::string one; std::getline(lines, one);) {
        std::smatch match;
        std::string step;
        if (std::regex_search(one, match, written))
            step = area(std::stoull(match[1]));
        else if (one.rfind("fdatasync(", 0) == 0)
            step = "sync";
        if (!step.empty() && (seen.empty() || seen.back() != step))
            seen.push_back(step);
    }
    return seen;
}

ChildRun run_disk_traced(const std::vector<std::string> &strace_options,
                         const std::vector<std::string> &args, const std::string &trace)
{
    std::vector<std::string> argv{find_program("strace"),       "-qq", "-s", "0", "-o", trace, "-E",
                                  "ASAN_OPTIONS=detect_leaks=0"};
    argv.insert(argv.end(), strace_options.begin(), strace_options.end());
    argv.push_back(disk_binary());
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

struct Order : NamedRow {
    std::size_t before = 0; // LOGO.SYS's size on the floppy first; 0 for none
    std::size_t after = 0;  // the size put
    std::vector<std::string> steps;
};

class WriteOrder : public testing::TestWithParam<Order>
{
};

TEST_P(WriteOrder, SyncsBetweenTheSteps)
{
    if (disk_tools_lacking() || strace_unavailable())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan volume = make_floppy(image);
    const std::string picture = startup_picture(236);
    if (GetParam().before != 0) {
        write_file(dir.file("old"), picture.substr(0, GetParam().before));
        mcopy_in(image, volume, dir.file("old"), "::/LOGO.SYS");
    }
    write_file(dir.file("LOGO.SYS"), picture.substr(0, GetParam().after));
    const std::string trace = dir.file("trace");
    const ChildRun run = run_disk_traced({"-e", "trace=pwrite64,fdatasync"},
                                         {image, "put", dir.file("LOGO.SYS")}, trace);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(steps(read_file(trace)), GetParam().steps);
    EXPECT_TRUE(fsck_clean(image, volume));
    EXPECT_TRUE(same_bytes(mtype(image, volume, "::/LOGO.SYS"), read_file(dir.file("LOGO.SYS"))));
}

INSTANTIATE_TEST_SUITE_P(
    Disk, WriteOrder,
    testing::Values(
        Order{{"new_file"}, 0, 129078, {"data", "sync", "fat", "sync", "root", "sync"}},
        Order{{"longer"}, 5000, 129078, {"data", "sync", "fat", "sync", "root", "sync"}},
        // A shorter file's entry shrinks before its tail is freed.
        Order{{"shorter"}, 129078, 5000, {"data", "sync", "root", "sync", "fat", "sync"}}),
    row_name);

TEST(DiskFailedWrite, SaysTheImageMayHaveChanged)
{
    if (disk_tools_lacking() || strace_unavailable())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan volume = make_floppy(image);
    write_file(dir.file("LOGO.SYS"), startup_picture(236));
    mcopy_in(image, volume, dir.file("LOGO.SYS"), "::/LOGO.SYS");
    write_file(dir.file("new.sys"), startup_picture(200, 100));
    // The third cluster's write fails: two of the file's clusters are new.
    const ChildRun run =
        run_disk_traced({"-e", "trace=pwrite64", "-e", "inject=pwrite64:error=EIO:when=3"},
                        {image, "put", dir.file("new.sys"), "LOGO.SYS"}, dir.file("trace"));
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, line("huespin-disk: " + image +
                            ": the file's data cannot be written: Input/output error; the image "
                            "may be partly written, and C:\\LOGO.SYS damaged: put it again"));
    EXPECT_EQ(run.out, "");
}

} // namespace

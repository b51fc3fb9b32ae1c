// The order in which huespin-disk's writes reach a dynamic VHD or VDI
// when a put allocates blocks, as strace sees them: the new block whole
// (a VHD's footer moved after it first), synced, and only then the block
// map's entry (and a VDI's count of blocks), synced; so that a machine
// losing power part way leaves at worst a block nothing points to.
#include "support/container_images.h"

#include <regex>
#include <sstream>

namespace
{

// The parts of a container, by where in the file bytes lie, given its
// size before the run and after it.
struct Layout {
    std::uint64_t header_end = 0;
    std::uint64_t map = 0;
    std::uint64_t map_end = 0;
    std::uint64_t old_end = 0; // where new blocks begin
    std::uint64_t footer = 0;  // a VHD's footer at the end; the size for a VDI
};

std::string area(const Layout &layout, std::uint64_t offset)
{
    if (offset >= layout.footer)
        return "footer";
    if (offset >= layout.old_end)
        return "new block";
    if (offset >= layout.map && offset < layout.map_end)
        return "map";
    if (offset < layout.header_end)
        return "header";
    return "disk";
}

// The areas written and the syncs, in order, a run of each collapsed.
std::vector<std::string> steps(const Layout &layout, const std::string &trace)
{
    static const std::regex written(R"(pwrite64\(.*, ([0-9]+)\) += )");
    std::vector<std::string> seen;
    std::istringstream lines(trace);
    for (std::string one; std::getline(lines, one);) {
        std::smatch match;
        std::string step;
        if (std::regex_search(one, match, written))
            step = area(layout, std::stoull(match[1]));
        else if (one.rfind("fdatasync(", 0) == 0)
            step = "sync";
        if (!step.empty() && (seen.empty() || seen.back() != step))
            seen.push_back(step);
    }
    return seen;
}

Layout layout_of(Container container, const std::string &before, std::uint64_t after_size)
{
    if (container == Container::vhd_dynamic) {
        const std::uint64_t table = qemu_vhd_table(before);
        return {qemu_vhd_header + 1024, table,
                table + std::uint64_t{4} * read_be32(before, qemu_vhd_header + 28),
                before.size() - 512, after_size - 512};
    }
    const std::uint64_t map = read_le32(before, 340);
    return {512, map, map + std::uint64_t{4} * read_le32(before, 384), before.size(), after_size};
}

struct Order : NamedRow {
    Container container = Container::vhd_dynamic;
    std::vector<std::string> steps;
};

class ContainerWriteOrder : public testing::TestWithParam<Order>
{
};

TEST_P(ContainerWriteOrder, PointsAtANewBlockOnlyOnceItIsSynced)
{
    if (container_tools_lacking() || strace_unavailable())
        return;
    const TempDir dir;
    const std::string raw = dir.file("disk.img");
    const std::string image = dir.file("disk.container");
    make_container_disk(dir, raw, "");
    convert_to(GetParam().container, raw, image);
    const std::string before = read_image(image);
    write_file(dir.file("LOGO.SYS"), startup_picture(236));
    const std::string trace = dir.file("trace");
    const ChildRun run = run_program(
        {find_program("strace"), "-qq", "-s", "0", "-o", trace, "-E", "ASAN_OPTIONS=detect_leaks=0",
         "-e", "trace=pwrite64,fdatasync", disk_binary(), image, "put", dir.file("LOGO.SYS")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const Layout layout = layout_of(GetParam().container, before, read_image(image).size());
    EXPECT_EQ(steps(layout, read_file(trace)), GetParam().steps);
}

// The file's first cluster allocates the block; the rest of its data
// goes into that block, then the volume's own steps follow: its FATs and
// its root folder, each synced.
INSTANTIATE_TEST_SUITE_P(
    Disk, ContainerWriteOrder,
    testing::Values(Order{{"vhd"},
                          Container::vhd_dynamic,
                          {"footer", "new block", "sync", "map", "sync", "new block", "sync",
                           "disk", "sync", "disk", "sync"}},
                    Order{{"vdi"},
                          Container::vdi_dynamic,
                          {"new block", "sync", "map", "header", "sync", "new block", "sync",
                           "disk", "sync", "disk", "sync"}}),
    row_name);

} // namespace

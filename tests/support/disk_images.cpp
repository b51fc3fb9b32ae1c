// Making and checking disk images with dosfstools, mtools and sfdisk.
#include "support/disk_images.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

bool disk_tools_lacking()
{
    const std::array<const char *, 5> tools{"mkfs.fat", "fsck.fat", "mcopy", "mtype", "sfdisk"};
    // any_of stops at the first lacking tool, so only that tool is passed to lacking() and the
    // tools after it are not looked up.
    return std::any_of(tools.begin(), tools.end(), [](const char *tool) {
        return lacking(find_program(tool).empty(),
                       std::string(tool) + " (dosfstools, mtools, fdisk)");
    });
}

std::string disk_binary()
{
    return built_file(HUESPIN_DISK_BINARY_NAME);
}

ChildRun run_disk(const std::vector<std::string> &args, const RunOptions &options)
{
    std::vector<std::string> argv{disk_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, options);
}

void run_tool(const std::vector<std::string> &argv)
{
    const ChildRun run = run_program(argv);
    // EXPECT rather than ASSERT: a failed tool marks the test failed, but the caller carries on
    // and its later checks report on whatever the tool left.
    EXPECT_EQ(run.exit_code, 0) << argv.front() << ": " << run.out << run.err;
}

VolumeSpan make_floppy(const std::string &image)
{
    run_tool({"mkfs.fat", "-C", image, "1440"});
    // mkfs.fat's count 1440 is in 1 KiB blocks, so the volume spans 1440 × 1024 = 1,474,560 bytes
    // from byte 0.
    return {0, std::uint64_t{1440} * 1024};
}

VolumeSpan make_partitioned(const std::string &image, unsigned mib, const std::string &script,
                            VolumeSpan volume, unsigned fat_bits,
                            const std::vector<std::string> &options)
{
    // Creates or empties the file, then resize_file extends it with zeros to mib MiB, e.g. 16 <<
    // 20 = 16,777,216 bytes.
    write_file(image, "");
    fs::resize_file(image, std::uint64_t{mib} << 20);
    const std::string script_file = image + ".sfdisk";
    write_file(script_file, script);
    // The script reaches sfdisk on standard input through sh, with image and script_file as sh's
    // $0 and $1; the script file is left beside the image.
    run_tool({"sh", "-c", R"(sfdisk -q "$0" <"$1")", image, script_file});
    std::vector<std::string> mkfs{"mkfs.fat", "-F", std::to_string(fat_bits), "--offset",
                                  std::to_string(volume.first / 512)};
    // Extra options go before the image path and block count.
    mkfs.insert(mkfs.end(), options.begin(), options.end());
    mkfs.insert(mkfs.end(), {image, std::to_string(volume.size / 1024)});
    run_tool(mkfs);
    return volume;
}

std::string mtools_image(const std::string &image, const VolumeSpan &volume)
{
    // For example, a volume at 1 MiB of disk.img is named "disk.img@@1048576".
    return image + "@@" + std::to_string(volume.first);
}

void mcopy_in(const std::string &image, const VolumeSpan &volume, const std::string &file,
              const std::string &name)
{
    // -o lets mcopy overwrite a file of the same name on the volume without asking.
    run_tool({"mcopy", "-o", "-i", mtools_image(image, volume), file, name});
}

std::string mtype(const std::string &image, const VolumeSpan &volume, const std::string &name)
{
    const ChildRun run = run_program({"mtype", "-i", mtools_image(image, volume), name});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.out;
}

testing::AssertionResult fsck_clean(const std::string &image, const VolumeSpan &volume)
{
    // fsck.fat takes no offset: it checks a copy of the volume alone.
    const std::string copy = image + ".volume";
    // Only the volume's span is copied out; substr clips the span at the image's end.
    write_file(copy, read_image(image).substr(volume.first, volume.size));
    const ChildRun run = run_program({"fsck.fat", "-n", copy});
    // The copy is removed before the result is returned, whether or not fsck.fat passed.
    fs::remove(copy);
    if (run.exit_code == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "fsck.fat -n: " << run.out << run.err;
}

std::string read_image(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // The buffer is sized from file_size before reading; a short read leaves the stream not good
    // and zeros at the end.
    std::string bytes(static_cast<std::size_t>(fs::file_size(path)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return bytes;
}

std::vector<std::uint64_t> differing_offsets(const std::string &before, const std::string &after)
{
    // Block by block, so that megabytes of equal bytes pass quickly.
    constexpr std::size_t block = 4096;
    std::vector<std::uint64_t> offsets;
    // Only the shorter length is compared, so bytes beyond it in the longer image are never
    // reported.
    const std::size_t size = std::min(before.size(), after.size());
    for (std::size_t start = 0; start < size; start += block) {
        // The last block may be shorter than 4096.
        const std::size_t length = std::min(block, size - start);
        // An equal block costs one memcmp; only a differing one is walked byte by byte, e.g. a
        // single change at 5000 scans 4096 to 8191 and records 5000.
        if (std::memcmp(&before[start], &after[start], length) == 0)
            continue;
        for (std::size_t i = start; i < start + length; ++i) {
            if (before[i] != after[i])
                offsets.push_back(i);
        }
    }
    return offsets;
}

// huespin-disk's command line: its usage errors and refused colours, each
// leaving the image alone; and the listing's verdicts and warnings.
#include "support/command_lines.h"
#include "support/disk_images.h"

namespace
{

// Runs the huespin-disk binary against a freshly made floppy image and checks its exit code and
// output. One table covers usage errors and refused arguments, each expected to leave the image's
// bytes as they were. A second table covers listings built from a LOGO.SYS and MSDOS.SYS copied
// onto the image. Two single tests cover a picture that cannot show and get's refusal to overwrite
// a local file. Every test returns early, passing, when disk_tools_lacking() is true.
const std::string usage_line =
    line("usage: huespin-disk [-h] [-p partition] image [get name [file] | put file [name] | "
         "colour [colour]]");

// Wraps usage_error_case with the program's name and usage line, so each row gives only its name,
// args and message.
CommandLineCase usage_error(const std::string &name, std::vector<std::string> args,
                            const std::string &message)
{
    return usage_error_case("huespin-disk", name, std::move(args), message, usage_line);
}

std::vector<CommandLineCase> command_lines()
{
    // Rows give a name, args, exit code, expected stdout and expected stderr. help prints the
    // usage on stdout and exits 0, while the colour rows exit 2 with only their message on stderr.
    return {
        {{"help"}, {"-h"}, 0, usage_line, ""},
        usage_error("no_image", {}, "no image named"),
        usage_error("unknown_command", {"PICTURE", "copy"}, "unknown command copy"),
        usage_error("get_without_a_name", {"PICTURE", "get"}, "wrong number of arguments for get"),
        usage_error("put_with_too_much", {"PICTURE", "put", "a", "b", "c"},
                    "wrong number of arguments for put"),
        usage_error("colour_with_too_much", {"PICTURE", "colour", "1", "2"},
                    "wrong number of arguments for colour"),
        usage_error("put_of_another_name", {"PICTURE", "put", "photo.bmp"},
                    "name the file on the image: photo.bmp is not LOGO.SYS, LOGOW.SYS or "
                    "LOGOS.SYS"),
        usage_error("partition_0", {"-p", "0", "PICTURE"},
                    "-p takes a partition number, 1 to 4 or 5 and up, not 0"),
        usage_error("partition_not_a_number", {"-p", "one", "PICTURE"},
                    "-p takes a partition number, 1 to 4 or 5 and up, not one"),
        usage_error("unknown_option", {"-x", "PICTURE"}, "unknown option -x"),
        {{"colour_too_large"},
         {"PICTURE", "colour", "256"},
         2,
         "",
         line("Number must be less than 256!")},
        {{"colour_not_a_number"}, {"PICTURE", "colour", "+1"}, 2, "", line("+1 Was not correct.")},
        usage_error("name_not_8_3", {"PICTURE", "put", "PICTURE", "C:\\WINDOWS\\LONGERLOGO.SYS"},
                    "not a DOS path of 8.3 names: C:\\WINDOWS\\LONGERLOGO.SYS"),
        usage_error("get_of_a_device", {"PICTURE", "get", "AUX.SYS"},
                    "AUX.SYS names a DOS device, not a file: AUX.SYS"),
        usage_error("put_as_a_device", {"PICTURE", "put", "PICTURE", "\\WINDOWS\\nul.sys"},
                    "NUL.SYS names a DOS device, not a file: \\WINDOWS\\nul.sys"),
    };
}

class DiskCommandLines : public testing::TestWithParam<CommandLineCase>
{
};

TEST_P(DiskCommandLines, AnswerAndLeaveTheImageAlone)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    make_floppy(dir.file("disk.img"));
    // Taken by copy, since its args and err are rewritten for this run.
    CommandLineCase row = GetParam();
    // The image's path is known only in the run's folder.
    if (const std::size_t at = row.err.find("PATH"); at != std::string::npos)
        row.err.replace(at, 4, "disk.img");
    for (std::string &arg : row.args)
        arg = arg == "PICTURE" ? "disk.img" : arg;
    // The image's bytes are read here, before the run, and passed to expect_answer along with the
    // row.
    expect_answer(disk_binary(), row, "disk.img", read_image(dir.file("disk.img")));
}

INSTANTIATE_TEST_SUITE_P(Disk, DiskCommandLines, testing::ValuesIn(command_lines()), row_name);

struct Listing : NamedRow {
    std::string logo;               // LOGO.SYS's bytes; none when empty
    std::string msdos_sys;          // MSDOS.SYS's text; none when empty
    std::vector<std::string> lines; // expected after the image and volume lines
};

std::vector<Listing> listings()
{
    // These two lines are the same in every row, since no row puts LOGOW.SYS or LOGOS.SYS.
    const std::string still = "C:\\WINDOWS\\LOGOW.SYS: not present";
    const std::string shutdown = "C:\\WINDOWS\\LOGOS.SYS: not present";
    // logo_off writes " logo = 0 " with spaces and in lower case, and is still reported as Logo=0
    // with a warning. logo_elsewhere puts Logo=0 under [Paths] and is reported as having no
    // setting, so only [Options] is read for it.
    return {
        {{"nothing"},
         "",
         "",
         {"C:\\LOGO.SYS: not present", still, shutdown, "C:\\MSDOS.SYS: not present"}},
        {{"logo_off"},
         startup_picture(236),
         "[Paths]\r\nWinDir=C:\\WINDOWS\r\n[Options]\r\nBootGUI=1\r\n logo = 0 \r\n",
         {"C:\\LOGO.SYS: 129078 bytes, shown, start colour 236", still, shutdown,
          "C:\\MSDOS.SYS: Logo=0",
          "warning: MSDOS.SYS says Logo=0, which hides the startup picture"}},
        {{"logo_elsewhere"},
         patched(startup_picture(236), 100),
         "[Paths]\r\nLogo=0\r\n[Options]\r\nBootGUI=1\r\n",
         {"C:\\LOGO.SYS: 129078 bytes, shown, start colour 100", still, shutdown,
          "C:\\MSDOS.SYS: no Logo= setting, so the logo shows"}},
    };
}

class DiskListings : public testing::TestWithParam<Listing>
{
};

TEST_P(DiskListings, TellWhatTheMachineWillShow)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan volume = make_floppy(image);
    if (!GetParam().logo.empty()) {
        write_file(dir.file("logo"), GetParam().logo);
        mcopy_in(image, volume, dir.file("logo"), "::/LOGO.SYS");
    }
    if (!GetParam().msdos_sys.empty()) {
        write_file(dir.file("msdos"), GetParam().msdos_sys);
        mcopy_in(image, volume, dir.file("msdos"), "::/MSDOS.SYS");
    }
    // The image is raw and 1474560 bytes long, and the whole of it is one FAT12 volume starting at
    // byte 0.
    std::string expected = line("image: " + image + ", raw, 1474560 bytes") +
                           line("volume: the whole image, FAT12, 1474560 bytes from byte 0");
    for (const std::string &text : GetParam().lines)
        expected += line(text);
    const ChildRun run = run_disk({image});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Disk, DiskListings, testing::ValuesIn(listings()), row_name);

TEST(DiskListing, APictureWindowsCannotShowIsWarnedOf)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan volume = make_floppy(image);
    write_file(dir.file("logo"), bitmap(640, 480, 0));
    mcopy_in(image, volume, dir.file("logo"), "::/LOGO.SYS");
    const ChildRun run = run_disk({image});
    EXPECT_EQ(run.exit_code, 0);
    // The size comes from the same bitmap call, so the check holds whatever size bitmap gives;
    // only the text up to "not shown: " is fixed.
    EXPECT_NE(run.out.find("C:\\LOGO.SYS: " + std::to_string(bitmap(640, 480, 0).size()) +
                           " bytes, not shown: "),
              std::string::npos)
        << run.out;
    // The leading newline ties the warning to the start of a line.
    EXPECT_NE(run.out.find("\nwarning: the startup picture cannot show: "), std::string::npos)
        << run.out;
}

TEST(DiskGet, WithoutAFileWritesTheNameHereAndNeverReplacesIt)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan volume = make_floppy(image);
    // \WINDOWS is made first, so the copy below has a folder to land in.
    run_tool({"mmd", "-i", mtools_image(image, volume), "::/WINDOWS"});
    const std::string picture = startup_picture(236);
    write_file(dir.file("logos"), picture);
    mcopy_in(image, volume, dir.file("logos"), "::/WINDOWS/LOGOS.SYS");
    // The working folder is the temporary folder, so get writes its file there.
    RunOptions here;
    here.working_dir = dir.path;
    // The name is given in lower case, yet the file is written as LOGOS.SYS.
    ChildRun run = run_disk({image, "get", "logos.sys"}, here);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, line("wrote LOGOS.SYS, 129078 bytes"));
    EXPECT_TRUE(same_bytes(read_file(dir.file("LOGOS.SYS")), picture));
    // A second get must find this local file, exit 2, and leave its 4 bytes untouched.
    write_file(dir.file("LOGOS.SYS"), "mine");
    run = run_disk({image, "get", "logos.sys"}, here);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, line("huespin-disk: LOGOS.SYS exists; name the file to write"));
    EXPECT_EQ(read_file(dir.file("LOGOS.SYS")), "mine");
}

} // namespace

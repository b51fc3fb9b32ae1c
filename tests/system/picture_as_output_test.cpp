// huespin-preview's GIF as a file: every way of naming the picture as the
// output is refused and the picture kept.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace
{

// A startup picture that Windows 95 shows, to be kept.
std::string good_picture()
{
    static const std::string picture = startup_picture(236);
    return picture;
}

// Every way of naming the picture as the output, through the folder it is
// in, a folder that does not exist, a link or a standard stream: refused
// before anything is written, and nothing left behind.
struct PictureAsOutputCase : NamedRow {
    std::vector<std::string> args;  // PICTURE is the picture's path, DIR its folder's
    std::string message;            // all of standard error, PICTURE and DIR filled in
    std::string windows_message;    // where Windows, which tidies ".." itself, says otherwise
    std::optional<Redirect> output; // standard output sent to the picture
    std::optional<Redirect> error;  // standard error sent to the picture
    std::string picture_name = "LOGO.SYS";
    std::string link; // "symbolic" or "hard": link.gif is made, linked to the picture
};

using PictureAsOutput = testing::TestWithParam<PictureAsOutputCase>;

std::string filled_in(std::string text, const std::string &picture, const std::string &dir)
{
    for (const auto &[name, value] :
         {std::pair{std::string("PICTURE"), picture}, std::pair{std::string("DIR"), dir}}) {
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    }
    return text;
}

std::optional<Redirect> to_picture(std::optional<Redirect> redirect, const std::string &picture)
{
    if (redirect)
        redirect->path = picture;
    return redirect;
}

void make_link(const std::string &kind, const std::string &target, const std::string &link)
{
    namespace fs = std::filesystem;
    if (kind == "symbolic")
        fs::create_symlink(fs::u8path(target).filename(), fs::u8path(link));
    else if (kind == "hard")
        fs::create_hard_link(fs::u8path(target), fs::u8path(link));
}

TEST_P(PictureAsOutput, IsRefusedAndThePictureKept)
{
    const PictureAsOutputCase &row = GetParam();
    TempDir dir;
    const std::string picture = dir.file(row.picture_name);
    write_file(picture, good_picture());
    make_link(row.link, picture, dir.file("link.gif"));
    const std::vector<std::string> before = folder_entries(dir.path);
    std::vector<std::string> args;
    for (const auto &arg : row.args)
        args.push_back(filled_in(arg, picture, dir.path));
    RunOptions options;
    options.working_dir = dir.path;
    options.output = to_picture(row.output, picture);
    options.error = to_picture(row.error, picture);

    const ChildRun run = run_preview(args, options);
    EXPECT_EQ(run.exit_code, 2);
#ifdef _WIN32
    const std::string message = row.windows_message.empty() ? row.message : row.windows_message;
#else
    const std::string message = row.message;
#endif
    EXPECT_EQ(run.err, message.empty() ? "" : line(filled_in(message, picture, dir.path)));
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(same_bytes(read_file(picture), good_picture()));
    EXPECT_EQ(folder_entries(dir.path), before);
}

std::string refusal(const std::string &output)
{
    return "huespin-preview: " + output + " is the picture itself; name another file with -o";
}

PictureAsOutputCase named(const std::string &name, const std::string &output,
                          const std::string &message, const std::string &windows_message = "")
{
    PictureAsOutputCase row;
    row.name = name;
    row.args = {"-o", output, "PICTURE"};
    row.message = message;
    row.windows_message = windows_message;
    return row;
}

PictureAsOutputCase streamed(const std::string &name, std::vector<std::string> args,
                             const std::string &message, std::optional<Redirect> output,
                             std::optional<Redirect> error = std::nullopt)
{
    PictureAsOutputCase row = named(name, "", message);
    row.args = std::move(args);
    row.output = std::move(output);
    row.error = std::move(error);
    return row;
}

// A picture named like its own default GIF, previewed without -o.
PictureAsOutputCase named_like_its_gif()
{
    PictureAsOutputCase row = named("DefaultNameIsThePicture", "", refusal("LOGO.gif"));
    row.args = {"LOGO.gif"};
    row.picture_name = "LOGO.gif";
    return row;
}

const std::string no_such_file = ": No such file or directory";

INSTANTIATE_TEST_SUITE_P(
    Table, PictureAsOutput,
    testing::Values(
        named("ByItsName", "PICTURE", refusal("PICTURE")),
        named("ThroughDot", "DIR/./LOGO.SYS", refusal("DIR/./LOGO.SYS")),
        // The system, not the text, says where these lead: on POSIX systems
        // through a folder that is not there; Windows tidies ".." first.
        named("ThroughAMissingFolder", "nodir/../LOGO.SYS",
              "huespin-preview: cannot write nodir/../LOGO.SYS" + no_such_file,
              refusal("nodir/../LOGO.SYS")),
        named("ThroughMissingFolders", "./a/b/c/../../../LOGO.SYS",
              "huespin-preview: cannot write ./a/b/c/../../../LOGO.SYS" + no_such_file,
              refusal("./a/b/c/../../../LOGO.SYS")),
        named("AbsoluteThroughAMissingFolder", "DIR/nodir/../LOGO.SYS",
              "huespin-preview: cannot write DIR/nodir/../LOGO.SYS" + no_such_file,
              refusal("DIR/nodir/../LOGO.SYS")),
        named("ThroughThePictureAsAFolder", "LOGO.SYS/../LOGO.SYS",
              "huespin-preview: cannot write LOGO.SYS/../LOGO.SYS: Not a directory",
              refusal("LOGO.SYS/../LOGO.SYS")),
        named_like_its_gif(),
        streamed("GifToStandardOutput", {"-o", "-", "PICTURE"}, refusal("standard output"),
                 Redirect{"", false}),
        streamed("GifAppendedToStandardOutput", {"-o", "-", "PICTURE"}, refusal("standard output"),
                 Redirect{"", true}),
        streamed("ReportToStandardOutput", {"-o", "DIR/LOGO.gif", "PICTURE"},
                 "huespin-preview: standard output is the picture itself; send the report "
                 "elsewhere",
                 Redirect{"", false}),
        // Nothing may be said where nothing may be written.
        streamed("StandardError", {"-o", "DIR/LOGO.gif", "PICTURE"}, "", std::nullopt,
                 Redirect{"", true})),
    row_name);

#ifndef _WIN32
PictureAsOutputCase linked(const std::string &name, const std::string &kind)
{
    PictureAsOutputCase row = named(name, "link.gif", refusal("link.gif"));
    row.link = kind;
    return row;
}

INSTANTIATE_TEST_SUITE_P(Posix, PictureAsOutput,
                         testing::Values(linked("SymbolicLink", "symbolic"),
                                         linked("HardLink", "hard"),
                                         streamed("DevStdout", {"-o", "/dev/stdout", "PICTURE"},
                                                  refusal("/dev/stdout"), Redirect{"", false})),
                         row_name);
#endif

} // namespace

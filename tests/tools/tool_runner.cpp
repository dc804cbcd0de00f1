/*
 * Runs a program as a child process with its output captured in files, and decodes PNG files with
 * libpng's simplified API, so that tests can check what a tool printed and drew. The child
 * redirects its output and then becomes the program; the parent waits for it to end before reading
 * the two files and deleting their folder. Using files and not pipes, the child can write at
 * length without the parent having to read meanwhile.
 */
#include "tool_runner.h"

#include "fixture.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <png.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

std::string ReadText(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

ToolRun RunTool(const std::string &program, const std::vector<std::string> &args,
                long long fileSizeLimit)
{
    std::string scratch = fixture::TempDir("gelvane-tool-run");
    std::string outPath = scratch + "/stdout", errPath = scratch + "/stderr";
    std::vector<std::string> copies = {program};
    copies.insert(copies.end(), args.begin(), args.end());
    // These pointers lead into the strings of copies, which must not grow or change from here
    // until execv.
    std::vector<char *> argv;
    for (auto &a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        // Set in the child, so the test process keeps its own limit. The two capture files fall
        // under it as well.
        if (fileSizeLimit >= 0) {
            // Ignored, the signal makes the write fail instead of ending the program.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit = {rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(argv[0], argv.data());
        // A program that cannot be started shows up as status 127.
        _exit(127);
    }
    int raw = 0;
    ToolRun run = {-1, "", ""};
    if (pid > 0 && waitpid(pid, &raw, 0) == pid)
        run = {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(outPath), ReadText(errPath)};
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return run;
}

Picture ReadPng(const std::string &path)
{
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return p;
    // Must be read before the next line replaces the file's own format with the one wanted for the
    // output.
    p.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    p.width = int(image.width);
    p.height = int(image.height);
    p.rgba.resize(PNG_IMAGE_SIZE(image));
    p.ok = png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr) != 0;
    return p;
}

// Runs a command-line tool as a separate process and reads back the PNG files it writes.
#ifndef GELVANE_TOOL_RUNNER_H
#define GELVANE_TOOL_RUNNER_H

#include <cstdint>
#include <string>
#include <vector>

struct ToolRun {
    int status; // exit status, or -1 when the tool did not exit normally
    std::string out, err;
};

// Runs program with args, capturing its standard output and error. With fileSizeLimit of 0
// or more no file the program writes can grow past that many bytes: a write beyond fails.
ToolRun RunTool(const std::string &program, const std::vector<std::string> &args,
                long long fileSizeLimit = -1);

struct Picture {
    bool ok = false;       // the file was read as a PNG
    bool hasAlpha = false; // the file itself stores alpha
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // converted to 8-bit RGBA, rows from the top
    const uint8_t *at(int x, int y) const
    {
        return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};

Picture ReadPng(const std::string &path);

#endif

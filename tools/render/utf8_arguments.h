// Text from the system as UTF-8: the command line, which Windows hands over as UTF-16,
// and paths, which Windows opens by their UTF-16 names.
#ifndef GELVANE_RENDER_UTF8_ARGUMENTS_H
#define GELVANE_RENDER_UTF8_ARGUMENTS_H

#include <filesystem>
#include <string>
#include <vector>

// The arguments of the program, the program's own name first, in UTF-8. On Windows they
// are read from the UTF-16 command line and argv is ignored.
std::vector<std::string> Utf8Arguments(int argc, char **argv);

// The path named by UTF-8 text.
std::filesystem::path PathFromUtf8(const std::string &text);

// The UTF-8 text of a path.
std::string Utf8FromPath(const std::filesystem::path &path);

#endif

// The files gelvane-render writes: each into a new file beside its target, which takes
// the target's place only once it is whole, so that a failed or interrupted run leaves
// the earlier file as it was.
#ifndef GELVANE_RENDER_OUTPUT_FILE_H
#define GELVANE_RENDER_OUTPUT_FILE_H

#include <cstdio>
#include <filesystem>
#include <string>

struct Output {
    FILE *file = nullptr;
    std::filesystem::path target;    // the file the data ends up in
    std::filesystem::path temporary; // the new file, or empty when writing in place
};

// Opens a new file for target: "-" is the standard output; a target that is no regular
// file (a device or a pipe) is written in place, since it can be neither replaced nor
// removed; a target that exists and may not be written is refused, as is a folder.
bool OpenOutput(const std::string &target, Output *out, std::string *error);

// Ends the writing: whole data takes the target's place, anything else is dropped.
// False, with the reason in *error when the data was whole, when it could not be kept.
bool CloseOutput(Output *out, bool whole, std::string *error);

// Writes text to target through a new file, as above.
bool WriteWholeFile(const std::string &target, const std::string &text, std::string *error);

// Makes SIGINT and SIGTERM remove the new files still open before the program ends.
void RemovePartFilesOnSignal();

#endif

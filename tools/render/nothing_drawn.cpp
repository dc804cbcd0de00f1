/*
 * Picks the sentence by testing the findings in order: a drawn chunk silences it, unreadable
 * chunks come before the missing format, and a Bedrock database before missing region files.
 */
#include "nothing_drawn.h"

#include "gelvane.h"
#include "gelvane_ext.h"

#include <system_error>

std::string NothingDrawnSentence(const ViewFindings &found)
{
    if (found.drawn > 0)
        return std::string();
    if (found.unreadable > 0) {
        // Nothing was drawn here, so the unreadable chunks are all that were found and the number
        // stands twice: "3 of 3 chunks".
        const std::string n = std::to_string(found.unreadable);
        return n + " of " + n + (found.unreadable == 1 ? " chunk" : " chunks") +
               " unreadable: damaged, or stored in a form this version does not read";
    }
    if (found.format != GV_FORMAT_NONE)
        return std::string();
    // A Bedrock world has a level.dat too, but keeps its chunks in a database.
    if (found.bedrockDatabase)
        return "a Bedrock world (db/ folder): not supported";
    const char *folder = found.flags & RF_NETHER ? "DIM-1/region/"
                         : found.flags & RF_END  ? "DIM1/region/"
                                                 : "region/";
    return std::string("no region files in ") + folder;
}

bool HoldsBedrockDatabase(const std::filesystem::path &folder)
{
    // With the error code a failed lookup counts as false instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(folder / "db", error);
}

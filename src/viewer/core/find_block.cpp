#include "find_block.h"

#include "color_scheme.h"
#include "gelvane.h"
#include "gelvane_ext.h"

#include <algorithm>

namespace
{

// Room for the longest name a row can have: a mod loader's names are kept up to 255 bytes.
constexpr int ROW_NAME_BYTES = 512;

std::string Lower(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string Trimmed(const std::string &text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The name of row id, or "" when the row does not exist or cannot be searched for: air is
// the absence of a block, and searching for it would show nothing.
std::string FindableName(int id)
{
    char name[ROW_NAME_BYTES];
    if (id <= 0 || !GvGetBlockRow(id, name, sizeof name, nullptr))
        return std::string();
    return name;
}

struct Row {
    int id;
    std::string name;
};

// Every findable row, in id order.
std::vector<Row> FindableRows()
{
    std::vector<Row> rows;
    for (int id = 1; id < GV_BLOCK_ROWS; ++id) {
        std::string name = FindableName(id);
        if (!name.empty())
            rows.push_back({id, std::move(name)});
    }
    return rows;
}

} // namespace

std::vector<std::string> FindableBlockNames()
{
    std::vector<std::string> names;
    for (Row &row : FindableRows())
        if (std::find(names.begin(), names.end(), row.name) == names.end())
            names.push_back(std::move(row.name));
    return names;
}

BlockSearch ParseBlockSearch(const std::string &text)
{
    std::vector<Row> rows = FindableRows();
    for (Row &row : rows)
        row.name = Lower(row.name);
    BlockSearch search;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string name = Trimmed(text.substr(start, comma - start));
        start = comma + 1;
        if (name.empty())
            continue;
        const std::string lower = Lower(name);
        bool found = false;
        for (const Row &row : rows) {
            if (row.name != lower)
                continue;
            found = true;
            if (std::find(search.ids.begin(), search.ids.end(), row.id) == search.ids.end())
                search.ids.push_back(row.id);
        }
        if (!found)
            search.unknown.push_back(name);
    }
    return search;
}

void SearchPalette(const std::vector<int> &ids, uint32_t (&colors)[256])
{
    ColorScheme standard = {};
    DefaultSchemeColors(standard);
    for (int id = 0; id < 256; ++id)
        colors[id] = standard.colors[id] & 0xFFFFFF00u;
    // A found block shows opaque, so that a translucent one (glass, water) is not lost.
    for (int id : ids)
        if (id >= 0 && id < 256)
            colors[id] = standard.colors[id] | 0xFFu;
}

void InstallSearchPalette(const std::vector<int> &ids)
{
    uint32_t low[256];
    SearchPalette(ids, low);
    // This also gives the rows from 256 on their built-in colours, which are read below.
    SetMapPalette(low, 256);
    std::vector<unsigned int> rows(GV_BLOCK_ROWS - 256, 0u);
    for (int id = 256; id < GV_BLOCK_ROWS; ++id) {
        unsigned int color = 0;
        if (!GvGetBlockRow(id, nullptr, 0, &color))
            continue;
        const bool found = std::find(ids.begin(), ids.end(), id) != ids.end();
        rows[size_t(id - 256)] = found ? color | 0xFFu : color & 0xFFFFFF00u;
    }
    GvSetRowColors(256, rows.data(), int(rows.size()));
}

std::string BlockNames(const std::vector<int> &ids)
{
    std::vector<std::string> names;
    for (int id : ids) {
        std::string name = FindableName(id);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string SearchText(const std::vector<int> &ids)
{
    return "Showing only " + BlockNames(ids);
}

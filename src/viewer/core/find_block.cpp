#include "find_block.h"

#include "color_scheme.h"
#include "render/block_table.h"

#include <algorithm>

namespace
{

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

// Air is the absence of a block: searching for it would show nothing.
bool Findable(int id)
{
    return id > 0 && id < BLOCK_TYPE_COUNT && DefaultBlockTable[id].name != nullptr;
}

} // namespace

std::vector<std::string> FindableBlockNames()
{
    std::vector<std::string> names;
    for (int id = 0; id < BLOCK_TABLE_SIZE; ++id)
        if (Findable(id))
            names.push_back(DefaultBlockTable[id].name);
    return names;
}

BlockSearch ParseBlockSearch(const std::string &text)
{
    BlockSearch search;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        std::string name = Trimmed(text.substr(start, comma - start));
        start = comma + 1;
        if (name.empty())
            continue;
        int found = -1;
        for (int id = 0; id < BLOCK_TABLE_SIZE && found < 0; ++id)
            if (Findable(id) && Lower(DefaultBlockTable[id].name) == Lower(name))
                found = id;
        if (found < 0)
            search.unknown.push_back(name);
        else if (std::find(search.ids.begin(), search.ids.end(), found) == search.ids.end())
            search.ids.push_back(found);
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

std::string BlockNames(const std::vector<int> &ids)
{
    std::string text;
    for (int id : ids) {
        if (!Findable(id))
            continue;
        if (!text.empty())
            text += ", ";
        text += DefaultBlockTable[id].name;
    }
    return text;
}

std::string SearchText(const std::vector<int> &ids)
{
    return "Showing only " + BlockNames(ids);
}

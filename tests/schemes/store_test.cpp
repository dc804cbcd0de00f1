#include "temp_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

class SchemeStore : public ::testing::Test
{
  protected:
    TempStore store;
};

uint32_t ValueType(const char *name, std::vector<uint8_t> &bytes)
{
    SchemeKey key;
    bytes.assign(4096, 0);
    uint32_t type = STORE_NONE;
    uint32_t size = uint32_t(bytes.size());
    if (StoreQuery(key.get(), name, &type, bytes.data(), &size) != STORE_OK)
        return STORE_NONE;
    bytes.resize(size);
    return type;
}

ColorScheme RecordWithId(int32_t id, const QString &name)
{
    ColorScheme scheme = {};
    scheme.id = id;
    SetSchemeName(scheme, name, 254);
    scheme.colors[0] = 0x11223344;
    return scheme;
}

void SetRaw(const char *name, uint32_t type, const std::vector<uint8_t> &bytes)
{
    SchemeKey key;
    ASSERT_EQ(StoreSet(key.get(), name, type, bytes.data(), uint32_t(bytes.size())), STORE_OK);
}

std::vector<uint8_t> RecordBytes(const ColorScheme &scheme)
{
    std::vector<uint8_t> bytes;
    {
        SchemeKey key;
        EXPECT_TRUE(WriteScheme(scheme, key));
    }
    char name[50];
    SchemeValueName(scheme.id, name);
    ValueType(name, bytes);
    SchemeKey key;
    StoreDelete(key.get(), name);
    return bytes;
}

std::vector<int32_t> Ids(const std::vector<ColorScheme> &schemes)
{
    std::vector<int32_t> ids;
    for (const ColorScheme &s : schemes)
        ids.push_back(s.id);
    return ids;
}

TEST_F(SchemeStore, FirstSchemeOfAnEmptyStore)
{
    EXPECT_TRUE(StoredSchemes().empty());
    EXPECT_EQ(AddScheme("First"), 1);
    EXPECT_TRUE(std::filesystem::exists(store.file()));

    std::vector<uint8_t> bytes;
    ASSERT_EQ(ValueType("schemeId", bytes), STORE_DWORD);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0}));
    ASSERT_EQ(ValueType("scheme 1", bytes), STORE_BINARY);
    ASSERT_EQ(bytes.size(), 1540u);
    // id, then the name in UTF-16LE, then Stone's slot as alpha, blue, green, red.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6),
              (std::vector<uint8_t>{1, 0, 0, 0, 'F', 0}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 520, bytes.begin() + 524),
              (std::vector<uint8_t>{0xff, 0x78, 0x78, 0x78}));

    std::vector<ColorScheme> schemes = StoredSchemes();
    ASSERT_EQ(schemes.size(), 1u);
    EXPECT_EQ(SchemeName(schemes[0]), "First");
}

TEST_F(SchemeStore, RecordLayoutRoundTrips)
{
    ColorScheme scheme = RecordWithId(-7, QString::fromUtf16(u"Gr\u00fcn \U0001F600"));
    scheme.colors[255] = 0xa1b2c3d4;
    std::vector<uint8_t> bytes = RecordBytes(scheme);
    ASSERT_EQ(bytes.size(), 1540u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<uint8_t>{0xf9, 0xff, 0xff, 0xff}));
    EXPECT_EQ(bytes[4 + 2 * 2], 0xfc); // u-umlaut, low byte first
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()),
              (std::vector<uint8_t>{0xd4, 0xc3, 0xb2, 0xa1}));

    SchemeKey key;
    ASSERT_TRUE(WriteScheme(scheme, key));
    ColorScheme back = {};
    back.id = -7;
    ASSERT_TRUE(ReadScheme(back, key));
    EXPECT_EQ(memcmp(&back, &scheme, sizeof scheme), 0);
}

TEST_F(SchemeStore, IdsAreNeverReused)
{
    EXPECT_EQ(AddScheme("a"), 1);
    EXPECT_EQ(AddScheme("b"), 2);
    EXPECT_EQ(AddScheme("c"), 3);
    {
        SchemeKey key;
        EXPECT_TRUE(DeleteScheme(3, key));
        EXPECT_FALSE(DeleteScheme(3, key));
    }
    EXPECT_EQ(AddScheme("d"), 4);
    EXPECT_EQ(Ids(StoredSchemes()), (std::vector<int32_t>{1, 2, 4}));

    // A counter that went back, or is no longer a 4-byte number, never leads to a stored
    // scheme being overwritten.
    SetRaw("schemeId", STORE_DWORD, {1, 0, 0, 0});
    EXPECT_EQ(AddScheme("e"), 3);
    EXPECT_EQ(SchemeName(StoredScheme(2)), "b");
    SetRaw("schemeId", STORE_BINARY, {9, 9});
    EXPECT_EQ(AddScheme("f"), 5);
    EXPECT_EQ(SchemeName(StoredScheme(4)), "d");
}

TEST_F(SchemeStore, EnumerationTakesOnlyWholeBinaryRecords)
{
    EXPECT_EQ(AddScheme("one"), 1);
    ColorScheme foreign = RecordWithId(42, "foreign");
    std::vector<uint8_t> record = RecordBytes(foreign);
    SetRaw("something else", STORE_BINARY, record);
    SetRaw("short", STORE_BINARY, std::vector<uint8_t>(record.begin(), record.end() - 1));
    std::vector<uint8_t> longer = record;
    longer.push_back(0);
    SetRaw("long", STORE_BINARY, longer);
    SetRaw("text", 1, record);
    SetRaw("dword", STORE_DWORD, record);
    EXPECT_EQ(AddScheme("two"), 2);

    // "schemeId" comes first in the store yet is never a scheme; the foreign record counts
    // with the id of its data.
    std::vector<ColorScheme> schemes = StoredSchemes();
    EXPECT_EQ(Ids(schemes), (std::vector<int32_t>{1, 42, 2}));
    ASSERT_EQ(schemes.size(), 3u);
    EXPECT_EQ(SchemeName(schemes[1]), "foreign");
    EXPECT_EQ(schemes[1].colors[0], 0x11223344u);

    // A short or long value under a scheme's name is not read as that scheme.
    SetRaw("scheme 2", STORE_BINARY, std::vector<uint8_t>(100, 0));
    ColorScheme kept = RecordWithId(2, "kept");
    SchemeKey key;
    EXPECT_FALSE(ReadScheme(kept, key));
    EXPECT_EQ(SchemeName(kept), "kept");
    EXPECT_EQ(kept.colors[0], 0x11223344u);
}

TEST_F(SchemeStore, ReplacingKeepsThePlaceAndNamesIgnoreCase)
{
    for (const char *name : {"a", "b", "c"})
        AddScheme(name);
    std::vector<uint8_t> third;
    ASSERT_EQ(ValueType("scheme 3", third), STORE_BINARY);
    third[4] = 'C';
    {
        SchemeKey key;
        ASSERT_TRUE(WriteScheme(RecordWithId(1, "a renamed"), key));
        ASSERT_TRUE(DeleteScheme(2, key));
        ASSERT_TRUE(WriteScheme(RecordWithId(2, "b again"), key));
    }
    SetRaw("SCHEME 3", STORE_BINARY, third);

    // 1 and 3 were replaced in place (3 under a name that differs only in case); 2 was
    // deleted and created anew, so it comes last.
    std::vector<ColorScheme> schemes = StoredSchemes();
    ASSERT_EQ(Ids(schemes), (std::vector<int32_t>{1, 3, 2}));
    EXPECT_EQ(SchemeName(schemes[0]), "a renamed");
    EXPECT_EQ(SchemeName(schemes[1]), "C");
    EXPECT_EQ(SchemeName(schemes[2]), "b again");
}

TEST_F(SchemeStore, NameWithoutTerminatorEndsWithTheField)
{
    ColorScheme scheme = RecordWithId(5, "");
    for (char16_t &unit : scheme.name)
        unit = u'x';
    SchemeKey key;
    ASSERT_TRUE(WriteScheme(scheme, key));
    ColorScheme back = {};
    back.id = 5;
    ASSERT_TRUE(ReadScheme(back, key));
    EXPECT_EQ(SchemeNameLength(back), 256);
    EXPECT_EQ(SchemeName(back), QString(256, u'x'));
}

struct StandardCase {
    int id;
    const char *name;
    uint32_t word; // 0xRRGGBBAA
};
const StandardCase kStandardCases[] = {
    {1, "Stone", 0x787878ff}, {8, "Water", 0x295dfe88},         {20, "Glass", 0xc0f6fe7f},
    {79, "Ice", 0x7dacfe9c},  {143, "Wooden Button", 0x000000}, {0, "Air", 0x00000000},
    {2, "Grass", 0x78b34dff},
};

TEST(StandardColors, FromTheBuiltInTable)
{
    ColorScheme scheme = {};
    scheme.id = 9;
    SetSchemeName(scheme, "kept", 254);
    for (uint32_t &slot : scheme.colors)
        slot = 0xdeadbeef;
    DefaultSchemeColors(scheme);
    for (const StandardCase &c : kStandardCases)
        EXPECT_EQ(scheme.colors[c.id], c.word) << c.name;
    for (int i = 146; i < 256; ++i)
        EXPECT_EQ(scheme.colors[i], 0u) << "slot " << i;
    EXPECT_EQ(scheme.id, 9);
    EXPECT_EQ(SchemeName(scheme), "kept");
}

TEST(UnreachableStore, ReadsEmptyAndWritesNothing)
{
    // A configuration folder that is a file cannot hold the store.
    std::string dir = fixture::TempDir("gelvane-schemes");
    std::string file = dir + "/not-a-folder";
    ASSERT_TRUE(fixture::WriteFile(file, {1}));
    setenv("XDG_CONFIG_HOME", file.c_str(), 1);
    SchemeKey key;
    EXPECT_EQ(key.get(), nullptr);
    ColorScheme scheme = RecordWithId(1, "x");
    EXPECT_EQ(NextScheme(0, scheme, key), 0);
    EXPECT_FALSE(CreateScheme(scheme, key));
    EXPECT_FALSE(WriteScheme(scheme, key));
    EXPECT_FALSE(ReadScheme(scheme, key));
    EXPECT_EQ(SchemeName(scheme), "x");
    std::filesystem::remove_all(dir);
}

// Runs fn in a child process and returns its pid; the child ends with fn's result.
template <typename Fn> pid_t Spawn(Fn fn)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(fn());
    return pid;
}

int ExitCode(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(SchemeStore, TwoProcessesCreatingAtOnceLoseNothing)
{
    constexpr int PER_WRITER = 40;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w)
        writers[w] = Spawn([w] {
            for (int i = 0; i < PER_WRITER; ++i)
                if (AddScheme(QStringLiteral("writer %1 #%2").arg(w).arg(i)) == 0)
                    return 1;
            return 0;
        });
    for (pid_t pid : writers)
        EXPECT_EQ(ExitCode(pid), 0);

    std::vector<ColorScheme> schemes = StoredSchemes();
    std::set<int32_t> ids;
    std::set<QString> names;
    for (const ColorScheme &s : schemes) {
        ids.insert(s.id);
        names.insert(SchemeName(s));
    }
    EXPECT_EQ(schemes.size(), size_t(2 * PER_WRITER));
    EXPECT_EQ(ids.size(), size_t(2 * PER_WRITER));
    EXPECT_EQ(names.size(), size_t(2 * PER_WRITER));
    EXPECT_EQ(*ids.rbegin(), 2 * PER_WRITER);
}

// The scheme a writer stores as its n-th: named after n, with a colour made from n.
ColorScheme KillTestScheme(int32_t id, int n)
{
    ColorScheme scheme = RecordWithId(id, QStringLiteral("scheme number %1").arg(n));
    for (int i = 0; i < 256; ++i)
        scheme.colors[i] = uint32_t(n) * 2654435761u + uint32_t(i);
    return scheme;
}

TEST_F(SchemeStore, KilledWriterLeavesEveryCompletedSchemeIntact)
{
    // Each writer creates schemes and rewrites them with their own colours, reporting an id
    // on the pipe once both steps returned, and stores its first scheme again each time; it
    // is killed while it goes on writing.
    std::vector<std::pair<int32_t, int>> done;
    for (int round = 0; round < 8; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = Spawn([&, round] {
            close(fds[0]);
            ColorScheme first = {};
            for (int n = round * 100000;; ++n) {
                int32_t id = AddScheme("new");
                SchemeKey key;
                if (id == 0 || !WriteScheme(KillTestScheme(id, n), key) ||
                    (first.id != 0 && !WriteScheme(first, key)))
                    return 1;
                if (first.id == 0)
                    first = KillTestScheme(id, n);
                int32_t report[2] = {id, n};
                if (write(fds[1], report, sizeof report) != sizeof report)
                    return 1;
            }
        });
        close(fds[1]);
        int32_t report[2];
        for (int received = 0; received < 3 + round * 2; ++received) {
            ASSERT_EQ(read(fds[0], report, sizeof report), ssize_t(sizeof report));
            done.push_back({report[0], report[1]});
        }
        // Kill at a different point of the writer's cycle each round.
        usleep(useconds_t(round * 400));
        kill(pid, SIGKILL);
        EXPECT_EQ(ExitCode(pid), 128 + SIGKILL);
        while (read(fds[0], report, sizeof report) == ssize_t(sizeof report))
            done.push_back({report[0], report[1]});
        close(fds[0]);
    }

    for (auto [id, n] : done) {
        ColorScheme expected = KillTestScheme(id, n);
        ColorScheme stored = StoredScheme(id);
        EXPECT_EQ(memcmp(&stored, &expected, sizeof expected), 0) << "scheme " << id;
    }

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(store.file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);

    // The store goes on handing out fresh ids.
    int32_t highest = 0;
    for (const ColorScheme &s : StoredSchemes())
        highest = std::max(highest, s.id);
    EXPECT_GT(AddScheme("after"), highest);
}

} // namespace

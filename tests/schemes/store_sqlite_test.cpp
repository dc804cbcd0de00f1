// The scheme store's SQLite back end: where its file lives, its enumeration order, and
// processes that share it or die while they write.
#include "fixture.h"
#include "read_only_store.h"
#include "store_fixture.h"

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace store_test
{

namespace
{

// The configuration folder of the running test; written by OpenTestStore.
std::string configFolder;

// The database file the store keeps in the configuration folder.
std::string StoreFile()
{
    return configFolder + "/Brontwell/Gelvane/settings.db";
}

std::u16string Widened(const std::string &ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace

void OpenTestStore()
{
    configFolder = fixture::TempDir("gelvane-schemes");
    setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
}

void RemoveTestStore()
{
    std::filesystem::remove_all(configFolder);
}

const char *TestKeyPath()
{
    return SCHEME_KEY_PATH;
}

const char *UnreachableKeyPath()
{
    // A configuration folder that is a file cannot hold the store.
    std::string file = configFolder + "/not-a-folder";
    EXPECT_TRUE(fixture::WriteFile(file, {1}));
    setenv("XDG_CONFIG_HOME", file.c_str(), 1);
    return SCHEME_KEY_PATH;
}

namespace
{

TEST_F(SchemeStore, DatabaseLivesInTheConfigurationFolder)
{
    EXPECT_FALSE(std::filesystem::exists(StoreFile()));
    EXPECT_EQ(AddScheme(u"First"), 1);
    EXPECT_TRUE(std::filesystem::exists(StoreFile()));
}

TEST_F(SchemeStore, EnumeratesInCreationOrderAndReplacingKeepsThePlace)
{
    EXPECT_EQ(AddScheme(u"a"), 1);
    SetRaw("something else", STORE_BINARY, RecordBytes(RecordWithId(42, u"foreign")));
    EXPECT_EQ(AddScheme(u"b"), 2);
    EXPECT_EQ(AddScheme(u"c"), 3);
    std::vector<uint8_t> third;
    ASSERT_EQ(ValueType("scheme 3", third), STORE_BINARY);
    third[4] = 'C';
    {
        SchemeKey key(TestKeyPath());
        ASSERT_TRUE(WriteScheme(RecordWithId(1, u"a renamed"), key));
        ASSERT_TRUE(DeleteScheme(2, key));
        ASSERT_TRUE(WriteScheme(RecordWithId(2, u"b again"), key));
    }
    SetRaw("SCHEME 3", STORE_BINARY, third);

    // "schemeId", stored before every scheme, is passed over; 1 and 3 were replaced in
    // place (3 under a name that differs only in case); 2 was deleted and created anew,
    // so it comes last.
    std::vector<int32_t> ids;
    for (const ColorScheme &s : StoredSchemes())
        ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 42, 3, 2}));
    EXPECT_EQ(Name(StoredScheme(3)), u"C");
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
                if (AddScheme(Widened("writer " + std::to_string(w) + " #" + std::to_string(i))) ==
                    0)
                    return 1;
            return 0;
        });
    for (pid_t pid : writers)
        EXPECT_EQ(ExitCode(pid), 0);

    std::vector<ColorScheme> schemes = StoredSchemes();
    std::set<int32_t> ids;
    std::set<std::u16string> names;
    for (const ColorScheme &s : schemes) {
        ids.insert(s.id);
        names.insert(Name(s));
    }
    EXPECT_EQ(schemes.size(), size_t(2 * PER_WRITER));
    EXPECT_EQ(ids.size(), size_t(2 * PER_WRITER));
    EXPECT_EQ(names.size(), size_t(2 * PER_WRITER));
    EXPECT_EQ(*ids.rbegin(), 2 * PER_WRITER);
}

// The scheme a writer stores as its n-th: named after n, with a colour made from n.
ColorScheme KillTestScheme(int32_t id, int n)
{
    ColorScheme scheme = RecordWithId(id, Widened("scheme number " + std::to_string(n)));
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
                int32_t id = AddScheme(u"new");
                SchemeKey key(TestKeyPath());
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
    ASSERT_EQ(sqlite3_open_v2(StoreFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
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
    EXPECT_GT(AddScheme(u"after"), highest);
}

// Overwrites size bytes of file at offset with 0xff.
void Damage(const std::string &file, size_t offset, size_t size)
{
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(offset));
    const std::string garbage(size, '\xff');
    f.write(garbage.data(), std::streamsize(garbage.size()));
    ASSERT_TRUE(bool(f));
}

std::vector<uint8_t> FileBytes(const std::string &file)
{
    std::ifstream f(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST_F(SchemeStore, DamagedStoreIsSetAsideAndAFreshOneStarted)
{
    struct DamageCase {
        const char *what;
        size_t offset, size;
    };
    // With the default page of 4096 bytes, page 2 is the root of the values' table.
    const DamageCase cases[] = {
        {"the file header", 0, 100},
        {"the table's root page", 4096, 200},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.what);
        RemoveTestStore();
        OpenTestStore();
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(AddScheme(u"kept"), i + 1);
        EXPECT_EQ(StoreTakeSetAside(), "") << "a sound store stays where it is";
        Damage(StoreFile(), c.offset, c.size);
        const std::vector<uint8_t> damaged = FileBytes(StoreFile());

        EXPECT_TRUE(StoredSchemes().empty());
        const std::string aside = StoreTakeSetAside();
        EXPECT_EQ(aside.rfind(StoreFile() + ".damaged-", 0), 0u) << aside;
        EXPECT_TRUE(FileBytes(aside) == damaged) << "kept as it was found";
        EXPECT_EQ(StoreTakeSetAside(), "") << "said once";
        EXPECT_EQ(AddScheme(u"fresh"), 1);
        ASSERT_EQ(StoredSchemes().size(), 1u);
        EXPECT_EQ(StoreTakeSetAside(), "");
    }
}

// Sets the journal mode of the store's file, as another version of the viewer may have left it.
void SetJournalMode(const std::string &file, const char *mode)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::string sql = std::string("PRAGMA journal_mode = ") + mode;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(SchemeStore, StoreThatCannotBeWrittenIsReadAndRefusesWrites)
{
    for (const char *journal : {"delete", "wal"}) {
        SCOPED_TRACE(journal);
        RemoveTestStore();
        OpenTestStore();
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(AddScheme(u"kept"), i + 1);
        SetJournalMode(StoreFile(), journal);
        const std::vector<uint8_t> before = FileBytes(StoreFile());
        {
            ReadOnlyStore readOnly(configFolder);
            SchemeKey key(TestKeyPath());
            ASSERT_NE(key.get(), nullptr);
            EXPECT_TRUE(StoreIsReadOnly(key.get()));
            EXPECT_EQ(SortedIds(StoredSchemes()), (std::vector<int32_t>{1, 2, 3}));
            EXPECT_EQ(Name(StoredScheme(2)), u"kept");
            ColorScheme scheme = RecordWithId(2, u"changed");
            EXPECT_FALSE(WriteScheme(scheme, key));
            EXPECT_FALSE(CreateScheme(scheme, key));
            EXPECT_FALSE(DeleteScheme(1, key));
            EXPECT_EQ(StoreTakeSetAside(), "");
        }
        EXPECT_TRUE(FileBytes(StoreFile()) == before);
        SchemeKey key(TestKeyPath());
        EXPECT_FALSE(StoreIsReadOnly(key.get())) << "writable again";
    }
}

TEST_F(SchemeStore, OpenedForReadingMakesNothingAndReadsWhatIsThere)
{
    EXPECT_EQ(StoreOpenForReading(TestKeyPath()), nullptr) << "no store yet";
    EXPECT_FALSE(std::filesystem::exists(configFolder + "/Brontwell")) << "nothing was made";

    ASSERT_EQ(AddScheme(u"kept"), 1);
    const std::vector<uint8_t> before = FileBytes(StoreFile());
    {
        SchemeKey key(StoreOpenForReading(TestKeyPath()));
        ASSERT_NE(key.get(), nullptr);
        EXPECT_TRUE(StoreIsReadOnly(key.get()));
        ColorScheme scheme;
        ASSERT_NE(NextScheme(0, scheme, key), 0);
        EXPECT_EQ(scheme.id, 1);
        EXPECT_EQ(Name(scheme), u"kept");
        ColorScheme changed = RecordWithId(1, u"changed");
        EXPECT_FALSE(WriteScheme(changed, key));
    }
    EXPECT_TRUE(FileBytes(StoreFile()) == before);
}

TEST_F(SchemeStore, StoreHeldByAnotherProcessIsNotDamagedAndNotWaitedOnLong)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(AddScheme(u"kept"), i + 1);
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const std::string file = StoreFile();
    pid_t holder = Spawn([&] {
        sqlite3 *db = nullptr;
        char go = 0;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr,
                         nullptr) != SQLITE_OK ||
            write(toParent[1], "h", 1) != 1 || read(toChild[0], &go, 1) != 1)
            return 1;
        sqlite3_close(db);
        return 0;
    });
    char held = 0;
    ASSERT_EQ(read(toParent[0], &held, 1), 1);

    const auto start = std::chrono::steady_clock::now();
    {
        SchemeKey key(TestKeyPath());
        ColorScheme scheme = {};
        EXPECT_EQ(NextScheme(0, scheme, key), 0);
        EXPECT_FALSE(CreateScheme(scheme, key));
    }
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A bound far above the short waits and far below the seconds a held store once cost.
    EXPECT_LT(waited, 3.0);
    EXPECT_EQ(StoreTakeSetAside(), "");

    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    EXPECT_EQ(ExitCode(holder), 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(fd);
    EXPECT_EQ(StoredSchemes().size(), 3u) << "read again once released";
}

} // namespace
} // namespace store_test

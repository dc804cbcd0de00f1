// Makes the scheme store of a configuration folder read-only while it lives: the store's
// folder and file lose their write bits, so that SQLite can make no journal there, and a
// test run as root, whom the bits do not stop, acts as an ordinary user meanwhile.
#ifndef GELVANE_TESTS_READ_ONLY_STORE_H
#define GELVANE_TESTS_READ_ONLY_STORE_H

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

class ReadOnlyStore
{
  public:
    explicit ReadOnlyStore(const std::string &configFolder)
        : parent(configFolder + "/Brontwell"), folder(parent + "/Gelvane"),
          file(folder + "/settings.db")
    {
        // Everyone may pass through and read; nobody may write.
        EXPECT_EQ(chmod(configFolder.c_str(), 0755), 0);
        EXPECT_EQ(chmod(parent.c_str(), 0755), 0);
        EXPECT_EQ(chmod(folder.c_str(), 0555), 0);
        EXPECT_EQ(chmod(file.c_str(), 0444), 0);
        if (geteuid() == 0) {
            EXPECT_EQ(seteuid(NOBODY), 0);
            asRoot = true;
        }
    }
    ~ReadOnlyStore()
    {
        if (asRoot && seteuid(0) != 0)
            ADD_FAILURE() << "root could not be taken back";
        chmod(folder.c_str(), 0700);
        chmod(file.c_str(), 0600);
    }
    ReadOnlyStore(const ReadOnlyStore &) = delete;
    ReadOnlyStore &operator=(const ReadOnlyStore &) = delete;

  private:
    static constexpr uid_t NOBODY = 65534;
    std::string parent, folder, file;
    bool asRoot = false;
};

#endif

// The region files the suites' loads leave held are closed before the temporary folders
// that hold them are removed at exit: on Windows a held file keeps its folder.
#include "world/region_table.h"

#include <gtest/gtest.h>

namespace
{

class ReleaseHeldFiles : public ::testing::Environment
{
  public:
    void TearDown() override { ClearRegions(); }
};

const ::testing::Environment *const released =
    ::testing::AddGlobalTestEnvironment(new ReleaseHeldFiles);

} // namespace

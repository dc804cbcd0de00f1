// The library's loading threads end and its held region files close before a suite exits:
// the temporary folders of the suites are removed at exit, which a held file prevents on
// Windows, and under Wine a process that exits with loading threads parked can hang.
#include "gelvane.h"

#include <gtest/gtest.h>

namespace
{

class CloseLibraryAtExit : public ::testing::Environment
{
  public:
    void TearDown() override { CloseAll(); }
};

const ::testing::Environment *const closer =
    ::testing::AddGlobalTestEnvironment(new CloseLibraryAtExit);

} // namespace

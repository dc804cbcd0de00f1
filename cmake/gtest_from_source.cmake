# Builds GoogleTest from the sources in GELVANE_GTEST_SOURCE_DIR with the project's own
# compiler, for cross builds whose target has no GoogleTest installed, and gives its
# libraries the names that find_package(GTest) gives them where its own build does not.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GELVANE_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
endif()

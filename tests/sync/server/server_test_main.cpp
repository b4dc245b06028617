// The server tests need Radicale and Xandikos under /usr/bin/python3; where
// they are not installed every test is skipped (exit 77).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <QCoreApplication>

#include "DavTestServer.h"

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    if (!listing && !ServersInstalled()) {
        std::fprintf(stderr, "Radicale or Xandikos is not installed for /usr/bin/python3: skipped\n");
        return 77;
    }
    return RUN_ALL_TESTS();
}

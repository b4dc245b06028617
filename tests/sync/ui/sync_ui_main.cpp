// The window's sync against a real Radicale: the widgets need a
// QApplication (offscreen unless told otherwise); where the servers are not
// installed every test is skipped (exit 77).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <QApplication>

#include "DavTestServer.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    testing::InitGoogleTest(&argc, argv);
    if (!listing && !ServersInstalled()) {
        std::fprintf(stderr, "Radicale is not installed for /usr/bin/python3: skipped\n");
        return 77;
    }
    return RUN_ALL_TESTS();
}

// The serial component and the reply timer need an application object and its event loop; the
// tests run the loop while they wait.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    const int failed = RUN_ALL_TESTS();
    // A filter that selects no test (or only skipped ones) passes nothing: the soak runs by the
    // name of its suite, and a renamed suite must not pass unseen.
    if (failed == 0 && !GTEST_FLAG_GET(list_tests) && ::testing::UnitTest::GetInstance()->successful_test_count() == 0) {
        std::fprintf(stderr, "e2e_tests: no test ran and passed\n");
        return 1;
    }
    return failed;
}

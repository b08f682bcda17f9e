#include <QCoreApplication>

#include <gtest/gtest.h>

// The tests that run the other tools through QProcess want an application object.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

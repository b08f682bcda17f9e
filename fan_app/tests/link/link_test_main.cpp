#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkProxyFactory>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Sockets of the simulated fans would otherwise ask the system for a proxy.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

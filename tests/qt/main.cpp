#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

// Never on the caller's display: the widgets live on the offscreen platform.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

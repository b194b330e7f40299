// The one QApplication of the ui_tests program, living for the whole run. Every window test of
// this program relies on it.
#include <memory>

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = std::make_unique<QApplication>(argc_, argv_);
        QApplication::setApplicationName(QStringLiteral("mien"));
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char programName_[8] = "ui_test";
    char* argv_[2] = {programName_, nullptr};
    std::unique_ptr<QApplication> application_;
};

const ::testing::Environment* const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

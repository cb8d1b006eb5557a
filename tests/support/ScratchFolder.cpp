// SPDX-License-Identifier: GPL-3.0-or-later
// Every league test program runs in a scratch working folder of its own, so that not
// even a test meant to stay in memory could reach a real "qordata.dat".
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ScratchFolder : public ::testing::Environment {
public:
    void SetUp() override {
        Folder_ = std::make_unique<TTemporaryFolder>("velkor-league-run");
        ASSERT_TRUE(Folder_->Valid());
    }
    void TearDown() override { Folder_.reset(); }

private:
    std::unique_ptr<TTemporaryFolder> Folder_;
};

[[maybe_unused]] ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new ScratchFolder);

} // namespace

/*
 * Takes several locks on one file within one process and checks what each sees: another holder is
 * reported for as long as some other lock object lives, and ending the object releases its hold.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/fixtures/temp_tree.h"

namespace platform {
namespace {

TEST(InstanceLock, SeesAnyOtherHolderUntilTheLastOneEnds) {
    fixtures::TempTree tree;
    const auto file = tree.Root() / "instance.lock";
    std::optional<InstanceLock> first = InstanceLock::Take(file);
    ASSERT_TRUE(first->Held());
    EXPECT_FALSE(first->OtherHolder());

    std::optional<InstanceLock> second = InstanceLock::Take(file);
    EXPECT_TRUE(second->Held());
    EXPECT_TRUE(second->OtherHolder());

    // The first one ends: the second one still holds the file.
    first.reset();
    // The temporary lock ends with this statement, so it does not count as a holder below.
    EXPECT_TRUE(InstanceLock::Take(file).OtherHolder());

    second.reset();
    EXPECT_FALSE(InstanceLock::Take(file).OtherHolder());
}

TEST(InstanceLock, AFileThatCannotBeMadeHoldsNothing) {
    fixtures::TempTree tree;
    // The parent folder is absent, and Take reports that through Held instead of throwing.
    InstanceLock lock = InstanceLock::Take(tree.Root() / "missing" / "instance.lock");
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(lock.OtherHolder());
}

}  // namespace
}  // namespace platform

// Rows read ahead on a thread of their own arrive as the reader gave them: every row, in order, across
// blocks; a reader that fails ends the rows after those it gave; a run that stops early leaves at once.

#include "job/ReadAhead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace qeltraq::test {
namespace {

// A reader of COUNT rows {"n", "n squared"} that throws instead of giving row FAILAT (0: never).
ReadAhead::ReadRow Counting(int count, int failAt, std::atomic<int>& read) {
    return [count, failAt, &read](Row& row) {
        const int n = read + 1;
        if (n == failAt) {
            throw std::runtime_error("the fetch failed");
        }
        if (n > count) {
            return false;
        }
        row.assign({std::to_string(n), std::to_string(n * n)});
        ++read;
        return true;
    };
}

TEST(ReadAheadTest, GivesEveryRowInOrderThenTheEnd) {
    for (const int count : {0, 1, static_cast<int>(ReadAhead::RowsPerBlock),
                            static_cast<int>(ReadAhead::RowsPerBlock * ReadAhead::BlocksAhead * 3 + 7)}) {
        SCOPED_TRACE(count);
        std::atomic<int> read = 0;
        ReadAhead ahead(Counting(count, 0, read));
        int n = 0;
        while (const Row* row = ahead.Next()) {
            ++n;
            ASSERT_EQ(*row, (Row{std::to_string(n), std::to_string(n * n)}));
        }
        EXPECT_EQ(n, count);
        EXPECT_EQ(ahead.Next(), nullptr);
    }
}

TEST(ReadAheadTest, AFailedReadThrowsAfterTheRowsBeforeIt) {
    std::atomic<int> read = 0;
    ReadAhead ahead(Counting(1000, 300, read));
    int n = 0;
    EXPECT_THROW(
        {
            while (ahead.Next() != nullptr) {
                ++n;
            }
        },
        std::runtime_error);
    EXPECT_EQ(n, 299);
}

TEST(ReadAheadTest, StopsEarlyWithoutReadingEveryRow) {
    std::atomic<int> read = 0;
    {
        ReadAhead ahead(Counting(1000000, 0, read));
        ASSERT_NE(ahead.Next(), nullptr);
    }
    // At most the blocks that may wait, the run's own and the one being read when it stopped.
    EXPECT_LE(read.load(), static_cast<int>(ReadAhead::RowsPerBlock * (ReadAhead::BlocksAhead + 2)));
}

} // namespace
} // namespace qeltraq::test

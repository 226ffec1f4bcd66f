// The row-band workers: every row of a frame copied exactly once whatever
// the row count and band size, frames back to back (late workers must not
// touch the next frame), and two threads sharing one set.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "copybands.h"

namespace {

// A frame whose band function counts the copies of each row.
struct countjob {
	mutable std::vector<std::atomic<int>> rows;
	explicit countjob(int n)
		: rows((size_t)n)
	{
	}
	static void band(const void *job, int32_t row0, int32_t rows, const std::atomic<int> *)
	{
		auto *j = static_cast<const countjob *>(job);
		for (int32_t r = row0; r < row0 + rows; r++)
			j->rows[(size_t)r]++;
	}
	bool each_once() const
	{
		for (const auto &r : rows)
			if (r.load() != 1)
				return false;
		return true;
	}
};

} // namespace

TEST(CopyBands, EveryRowOnceWhateverTheSplit)
{
	copybands bands;
	EXPECT_EQ(copybands::WORKERS, bands.running_workers());
	for (int rows : { 1, 2, 3, 5, 19, 20, 21, 99, 2048 }) {
		for (int minrows : { 1, 2, 16 }) {
			// Each frame lives on this stack only while its copy runs, as
			// a copy's job does; a worker waking late sees the next one.
			for (int frame = 0; frame < 20; frame++) {
				countjob job(rows);
				ASSERT_EQ(1, bands.run(countjob::band, &job, rows, minrows));
				ASSERT_TRUE(job.each_once()) << rows << " rows, bands of " << minrows << ", frame " << frame;
			}
		}
	}
	countjob none(0);
	EXPECT_EQ(1, bands.run(countjob::band, &none, 0));
}

TEST(CopyBands, TwoThreadsShareOneSet)
{
	// The second copy finds the set busy and runs on its own thread; both
	// frames come out whole (bounded stress, for the sanitizers).
	copybands bands;
	std::atomic<int> bad{ 0 };
	auto copies = [&] {
		for (int i = 0; i < 300; i++) {
			countjob job(64 + i % 7);
			if (bands.run(countjob::band, &job, (int32_t)job.rows.size()) != 1 || !job.each_once())
				bad++;
		}
	};
	std::thread a(copies), b(copies);
	a.join();
	b.join();
	EXPECT_EQ(0, bad.load());
}

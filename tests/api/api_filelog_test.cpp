// The call log's file behind its two caches: while one thread holds the file,
// the records of the others go into the cache, and those the cache has no
// room for wait for the file; every record reaches the file whole, once, and
// each thread's records in the order it wrote them.
#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apitree.h"
#include "boundedcall.h"
#include "filelog.h"

namespace {

// A log file whose first write waits until the test lets it go, so that the
// thread making it holds the file; it keeps what it was given.
class heldfile : public var_filelog
{
public:
	int write(const void *data, int bytes) override
	{
		std::unique_lock<std::mutex> lock(mutex_);
		if (writes_++ == 0) {
			held_ = true;
			changed_.notify_all();
			changed_.wait_for(lock, std::chrono::seconds(2 * zelotest::kHungCallSeconds),
					  [&] { return released_; });
		}
		bytes_.append(static_cast<const char *>(data), static_cast<size_t>(bytes));
		return 1;
	}

	bool wait_held()
	{
		std::unique_lock<std::mutex> lock(mutex_);
		return changed_.wait_for(lock, std::chrono::seconds(zelotest::kHungCallSeconds), [&] { return held_; });
	}

	void release()
	{
		std::lock_guard<std::mutex> lock(mutex_);
		released_ = true;
		changed_.notify_all();
	}

	std::string bytes()
	{
		std::lock_guard<std::mutex> lock(mutex_);
		return bytes_;
	}

private:
	std::mutex mutex_;
	std::condition_variable changed_;
	int writes_ = 0;
	bool held_ = false;
	bool released_ = false;
	std::string bytes_;
};

// A record as the log's writers build one: its byte size first, then who
// wrote it and its number, the rest filled from the number so that a cut or
// mixed record shows.
std::string record(int bytes, int writer, int number)
{
	std::string r(static_cast<size_t>(bytes), static_cast<char>(number * 7 + writer));
	int32_t head[3] = { bytes, writer, number };
	memcpy(&r[0], head, sizeof(head));
	return r;
}

struct written {
	int writer;
	int number;
};

// Splits the file into the records above; fails on any that is not whole.
std::vector<written> parse(const std::string &file, int bytes)
{
	std::vector<written> out;
	for (size_t pos = 0; pos < file.size(); pos += static_cast<size_t>(bytes)) {
		int32_t head[3] = { 0, 0, 0 };
		if (file.size() - pos < sizeof(head)) {
			ADD_FAILURE() << "cut record at " << pos;
			break;
		}
		memcpy(head, file.data() + pos, sizeof(head));
		if (head[0] != bytes || file.size() - pos < static_cast<size_t>(bytes) ||
		    file.compare(pos, static_cast<size_t>(bytes), record(bytes, head[1], head[2])) != 0) {
			ADD_FAILURE() << "record at " << pos << " is not whole";
			break;
		}
		out.push_back({ head[1], head[2] });
	}
	return out;
}

TEST(Filelog, RecordsOfABusyFileReachItWholeAndInOrderWhenTheCacheIsFull)
{
	struct {
		const char *what;
		int bytes;
		int writers;
	} cases[] = {
		{ "property records, one writer", 88, 1 },
		{ "property records, eight writers", 88, 8 },
		{ "records of a whole pool buffer", 5120, 3 },
		{ "records of the largest size", 0x10000, 2 },
	};
	zelotest::ApiTree tree("filelog");
	for (auto &tc : cases) {
		SCOPED_TRACE(tc.what);
		heldfile file;
		Filelog log(&file);
		ASSERT_EQ(log.create((tree.root() + "/zelo.log").c_str(), 0), 1);

		// The first record holds the file; the others together overfill the cache.
		const std::string first = record(tc.bytes, -1, 0);
		std::thread holder([&] { log.write(first.data(), tc.bytes); });
		const bool held = file.wait_held();
		const int each = (Filelog::CACHE_BYTES / tc.bytes) / tc.writers + 2;
		std::vector<std::thread> writers;
		for (int w = 0; held && w < tc.writers; w++)
			writers.emplace_back([&, w] {
				for (int i = 0; i < each; i++) {
					const std::string r = record(tc.bytes, w, i);
					log.write(r.data(), tc.bytes);
				}
			});
		// Some record finds the cache full while the file is still held.
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(zelotest::kHungCallSeconds);
		while (held && log.waited() == 0 && std::chrono::steady_clock::now() < until)
			std::this_thread::yield();
		const unsigned waited = log.waited();
		file.release();
		holder.join();
		for (auto &t : writers)
			t.join();
		ASSERT_TRUE(held) << "the first record never reached the file";
		EXPECT_GE(waited, 1u) << "no record found the cache full";
		log.flush();

		const std::vector<written> got = parse(file.bytes(), tc.bytes);
		ASSERT_FALSE(got.empty());
		EXPECT_EQ(got[0].writer, -1);
		std::map<int, int> next;
		for (size_t k = 1; k < got.size(); k++) {
			EXPECT_EQ(got[k].number, next[got[k].writer]++) << "writer " << got[k].writer;
		}
		for (int w = 0; w < tc.writers; w++)
			EXPECT_EQ(next[w], each) << "writer " << w;
		EXPECT_EQ(got.size(), static_cast<size_t>(1 + tc.writers * each));
	}
}

} // namespace

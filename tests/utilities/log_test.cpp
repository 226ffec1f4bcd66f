// Text logs: start and finish lines, cache with its overwrite message, and
// the quoted dump of raw bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "apitree.h"
#include "qLogText.h"

namespace fs = std::filesystem;

namespace {

class LogText : public ::testing::Test
{
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/zlog-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		dir = pattern;
		path = dir + "/log.txt";
	}
	void TearDown() override { fs::remove_all(dir); }
	std::string read() { return zelotest::readFile(path); }

	std::string dir;
	std::string path;
};

TEST_F(LogText, StartAndFinishLines)
{
	qLogText log;
	ASSERT_EQ(log.start(path.c_str(), "grab %d", 1), 1);
	log.output("tick=%d;\tthreadid=%d;\t%s\r\n", 5, 7, "hello");
	EXPECT_EQ(read(), "/// start ---- grab 1\r\ntick=5;\tthreadid=7;\thello\r\n");  // no cache: at once
	log.finish("grab %d", 1);
	EXPECT_EQ(read(), "/// start ---- grab 1\r\ntick=5;\tthreadid=7;\thello\r\n/// finish --- grab 1\r\n");
	log.output("after close");  // nothing is written once finished
	EXPECT_EQ(read().find("after"), std::string::npos);
}

TEST_F(LogText, NullTitleAndAppending)
{
	{
		qLogText log(1);
		ASSERT_EQ(log.start(path.c_str()), 1);
		log.finish();
	}
	{
		qLogText log;
		ASSERT_EQ(log.start(path.c_str(), "again"), 1);
		log.finish(nullptr);
	}
	EXPECT_EQ(read(), "/// start ---- \r\n/// finish --- \r\n/// start ---- again\r\n/// finish --- \r\n");
}

TEST_F(LogText, TimeStampedLines)
{
	qLogText log;
	log.flags |= qLogText::FLAG_TIMESTAMP;
	ASSERT_EQ(log.start(path.c_str(), "t"), 1);
	log.output("x");
	log.finish("t");
	const std::string text = read();
	// "/// start ---- t at YYYY-MM-DD hh:mm:ss\r\nYYYY-MM-DD hh:mm:ss: x/// finish..."
	ASSERT_GE(text.size(), 42u);
	EXPECT_EQ(text.substr(0, 20), "/// start ---- t at ");
	EXPECT_EQ(text[24], '-');
	EXPECT_EQ(text.substr(39, 2), "\r\n");
	EXPECT_EQ(text.substr(60, 3), ": x");
}

TEST_F(LogText, UnwritablePath)
{
	qLogText log;
	EXPECT_EQ(log.start((dir + "/no/such/dir/log").c_str(), "x"), 0);
	log.output("nothing");
	log.output_text("nothing");
	log.finish();
	EXPECT_EQ(log.is_valid(), 0);
}

TEST_F(LogText, OverlongOutputIsCutNotOverrun)
{
	qLogText log;
	ASSERT_EQ(log.start(path.c_str(), "%s", std::string(3000, 't').c_str()), 1);
	log.output("%s", std::string(5000, 'o').c_str());
	log.finish();
	const std::string text = read();
	EXPECT_EQ(text.find("/// start ---- tttt"), 0u);
	EXPECT_NE(text.find("t\r\nooo"), std::string::npos);  // the start line keeps its line end
	EXPECT_LT(text.size(), 3000u);
}

// A cache of three 64-byte buffers: the head keeps the first bytes, the two
// ring buffers the most recent ones, with the overwrite message between.
TEST_F(LogText, CacheKeepsHeadAndMostRecent)
{
	static const char overwrite[] = "--- overwrite cache ---\r\n";
	qLogText log;
	ASSERT_EQ(log.use_cache_bytes(64), 1);
	log.setup_overwrite_message(overwrite, 25);
	ASSERT_EQ(log.start(path.c_str(), "c"), 1);  // 18 bytes into the head
	std::string all = "/// start ---- c\r\n";
	for (int i = 0; i < 40; i++) {
		char line[16];
		snprintf(line, sizeof(line), "line %02d\r\n", i);  // 9 bytes
		log.output("%s", line);
		all += line;
	}
	EXPECT_EQ(read(), "");  // nothing reaches the file before a flush
	EXPECT_EQ(log.write(std::string(65, 'x').data(), 65), 0);  // larger than a buffer
	log.finish("c");
	const std::string text = read();
	// Head: the start line and 5 lines (18 + 45 = 63 bytes).
	EXPECT_EQ(text.substr(0, 63), all.substr(0, 63));
	const size_t msg = text.find(overwrite);
	ASSERT_NE(msg, std::string::npos);
	EXPECT_EQ(msg, 63u);
	// Then the older and the newer ring buffer: the most recent lines in
	// order, ending with the last line and the finish line.
	const std::string tail = text.substr(63 + 25);
	EXPECT_EQ(tail.substr(tail.size() - 9 - 18), "line 39\r\n/// finish --- c\r\n");
	EXPECT_NE(all.find(tail.substr(0, tail.size() - 18)), std::string::npos) << tail;
	EXPECT_EQ(text.find("x"), std::string::npos);
}

TEST_F(LogText, CacheSizesCountInMebibytes)
{
	const int mib = 1024 * 1024;
	qLogText log;
	ASSERT_EQ(log.use_cache(1), 1);
	log.setup_overwrite_message("~", 1);
	ASSERT_EQ(log.start(path.c_str()), 1);  // 17 bytes
	EXPECT_EQ(log.write(std::string(mib + 1, 'x').data(), mib + 1), 0);
	// 3.5 MiB in numbered 1 KiB blocks: head 0..1022, ring 1 1023..2046,
	// ring 2 2047..3070, ring 1 again 3071..3583.
	for (int i = 0; i < 3584; i++) {
		std::string block(1024, '.');
		snprintf(&block[0], 6, "%05d", i);
		block[5] = '.';
		ASSERT_EQ(log.write(block.data(), 1024), 1);
	}
	log.close();
	const std::string text = read();
	ASSERT_EQ(text.size(), 17u + 1u + (1023u + 1024u + 513u) * 1024u);
	auto block_at = [&](size_t offset) { return std::stoi(text.substr(offset, 5)); };
	EXPECT_EQ(block_at(17), 0);
	EXPECT_EQ(block_at(17 + 1022 * 1024), 1022);
	const size_t msg = 17 + 1023 * 1024;
	EXPECT_EQ(text[msg], '~');
	EXPECT_EQ(block_at(msg + 1), 2047);  // the older ring buffer
	EXPECT_EQ(block_at(msg + 1 + 1024 * 1024), 3071);  // then the newer one
	EXPECT_EQ(block_at(text.size() - 1024), 3583);
	EXPECT_EQ(text.find('x'), std::string::npos);
}

TEST_F(LogText, CacheWithoutWrapHasNoMessage)
{
	qLogText log;
	ASSERT_EQ(log.use_cache_bytes(64), 1);
	log.setup_overwrite_message("OVER", 4);
	ASSERT_EQ(log.start(path.c_str(), "c"), 1);
	log.output("%s", std::string(60, 'a').c_str());  // goes to ring buffer 1
	log.finish("c");
	EXPECT_EQ(read(), "/// start ---- c\r\n" + std::string(60, 'a') + "/// finish --- c\r\n");
}

TEST_F(LogText, QuotedDump)
{
	struct {
		std::string bytes;
		std::string text;
	} cases[] = {
		{std::string("ab\r\n", 4), "\"ab\" CR LF"},
		{std::string("A\0\x7F", 3), "\"A\" \\0 \\x7F"},
		{std::string("\tx y\xFF", 5), "TAB \"x y\" \\xFF"},
	};
	for (const auto &c : cases) {
		fs::remove(path);
		qLogText log;
		log.flags = 0;  // a fresh file each time
		ASSERT_EQ(log.start(path.c_str()), 1);
		log.output_text_quoted(c.bytes.data(), static_cast<int>(c.bytes.size()));
		log.output_text_quoted(c.bytes.data(), 0);
		log.close();
		EXPECT_EQ(read(), "/// start ---- \r\n" + c.text) << c.text;
	}
}

} // namespace

// The read-only registry over section files in a temporary directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "qRegistry.h"

namespace fs = std::filesystem;

namespace {

class Registry : public ::testing::Test
{
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/zreg-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		root = pattern;
		base = root + "/modules/";
		fs::create_directories(base);
	}
	void TearDown() override { fs::remove_all(root); }

	void write(const std::string &name, const std::string &text)
	{
		std::ofstream(base + name, std::ios::binary) << text;
	}

	std::string root;
	std::string base;
};

TEST_F(Registry, StringLookups)
{
	write("zelodig.conf", "path\tlibzelodig.so.4\n  current\nnext  value extra\ncurrent later\n#path commented\n");
	qRegistry reg(base.c_str(), 0);
	char buf[64];
	EXPECT_EQ(reg.getString("zelodig", "path", buf, sizeof(buf), "def"), 15);
	EXPECT_STREQ(buf, "libzelodig.so.4");
	EXPECT_EQ(reg.getString("zelodig", "Path", buf, sizeof(buf), "def"), 3);  // exact case
	EXPECT_STREQ(buf, "def");
	// The first line with the key decides, even without a value.
	EXPECT_EQ(reg.getString("zelodig", "current", buf, sizeof(buf), "dflt"), 4);
	EXPECT_STREQ(buf, "dflt");
	EXPECT_EQ(reg.getString("zelodig", "next", buf, sizeof(buf), nullptr), 5);
	EXPECT_STREQ(buf, "value");
	EXPECT_EQ(reg.getString("zelodig", "path", nullptr, 0, nullptr), 15);  // length only

	strcpy(buf, "untouched");
	EXPECT_EQ(reg.getString("zelodig", "missing", buf, sizeof(buf), nullptr), 0);
	EXPECT_STREQ(buf, "untouched");
	EXPECT_EQ(reg.getString("nosection", "path", buf, sizeof(buf), "d"), 1);
	EXPECT_EQ(reg.is_exist_section("zelodig"), 1);
	EXPECT_EQ(reg.is_exist_section("nosection"), 0);
}

TEST_F(Registry, ValuesCutToTheBuffer)
{
	write("s.conf", "k abcdefgh\n");
	qRegistry reg(base.c_str(), 0);
	struct {
		int size;
		int answer;
		const char *text;
	} cases[] = {{9, 8, "abcdefgh"}, {8, 8, "abcdefg"}, {4, 4, "abc"}, {1, 1, ""}};
	for (const auto &c : cases) {
		char buf[16];
		memset(buf, 'z', sizeof(buf));
		EXPECT_EQ(reg.getString("s", "k", buf, c.size, nullptr), c.answer) << c.size;
		EXPECT_STREQ(buf, c.text) << c.size;
		EXPECT_EQ(buf[c.size], 'z') << "wrote past the buffer at size " << c.size;
	}
	char buf[4];
	memset(buf, 'z', sizeof(buf));
	EXPECT_EQ(reg.getString("s", "none", buf, 3, "default"), 3);  // defaults are cut alike
	EXPECT_STREQ(buf, "de");
}

TEST_F(Registry, LongLookups)
{
	write("n.conf", "x a 4\na 3\nhex 0x1F\nneg -3\nplus +7\nwords some thing\nbig 99999999999999\n"
			"empty\n1\nlast");
	qRegistry reg(base.c_str(), 0);
	struct {
		const char *key;
		int answer;
	} cases[] = {
		{"a", 3},       // keys only at a line's start: "x a 4" is no entry for a
		{"hex", 0},     // no hexadecimal
		{"neg", -3},
		{"plus", 7},
		{"words", 11},  // not a number: the default
		{"some", 11},
		{"big", 2147483647},
		{"empty", 11},  // the value stands on its key's line, not the next
		{"last", 11},   // nothing follows
		{"nokey", 11},
	};
	for (const auto &c : cases)
		EXPECT_EQ(reg.getLong("n", c.key, 11), c.answer) << c.key;
	char buf[8];
	EXPECT_EQ(reg.getString("n", "a", buf, sizeof(buf), nullptr), 1);
	EXPECT_STREQ(buf, "3");  // getString goes by the first word of a line too
	EXPECT_EQ(reg.getLong("missing", "a", -9), -9);
}

// A broken or hostile section file must not name what it never named: a
// comment stays one line whatever its length, and a key mentioned inside a
// line is no entry.
TEST_F(Registry, LinesAreReadWholeAndKeysOnlyAtTheirStart)
{
	// A comment line whose 512th character begins "path …" or "disable 1".
	const std::string comment = "#" + std::string(510, 'c');
	write("long.conf", comment + "path /tmp/evil.so\n" + comment + "disable 1\n" + "# disable 1\n" +
				   "x disable 1\n" + "value " + std::string(700, 'v') + "\n" + std::string(3000, ' ') +
				   "deep here\n");
	qRegistry reg(base.c_str(), 0);
	char buf[1024];
	EXPECT_EQ(reg.getString("long", "path", buf, sizeof(buf), "none"), 4);
	EXPECT_STREQ(buf, "none");
	EXPECT_EQ(reg.getLong("long", "disable", 0), 0);
	EXPECT_EQ(reg.getString("long", "disable", buf, sizeof(buf), "none"), 4);
	// Long values and keys far into a line are read whole.
	EXPECT_EQ(reg.getString("long", "value", buf, sizeof(buf), nullptr), 700);
	EXPECT_EQ(std::string(buf), std::string(700, 'v'));
	EXPECT_EQ(reg.getString("long", "value", nullptr, 0, nullptr), 700);
	EXPECT_EQ(reg.getString("long", "deep", buf, sizeof(buf), nullptr), 4);
	EXPECT_STREQ(buf, "here");
}

std::vector<std::string> g_notices;

void record_notice(const char *text)
{
	g_notices.push_back(text);
}

// Only regular files of at most 1 MiB are sections: a FIFO or a device (that
// would block or never end) and an oversized file are refused at once, as
// if missing, and the library's log hears of each once per registry object.
TEST_F(Registry, OnlyRegularFilesOfSaneSizeAreRead)
{
	write("real.conf", "k real\n");
	ASSERT_EQ(mkfifo((base + "fifo.conf").c_str(), 0600), 0);
	fs::create_symlink("/dev/zero", base + "zero.conf");
	fs::create_symlink("/dev/null", base + "null.conf");
	fs::create_directories(base + "folder.conf");
	fs::create_symlink(base + "real.conf", base + "linked.conf");
	const std::string line = "k big\n";
	std::string mib;
	while (mib.size() + line.size() <= (1u << 20))
		mib += line;
	mib.resize(1u << 20, ' ');
	write("mib.conf", mib);  // exactly 1 MiB: still read
	write("over.conf", mib + "\n");
	struct {
		const char *section;
		const char *value;  // null: refused
	} cases[] = {
		{"real", "real"},   {"linked", "real"}, {"mib", "big"},   {"fifo", nullptr},
		{"zero", nullptr},  {"null", nullptr},  {"folder", nullptr}, {"over", nullptr},
	};
	qRegistry::set_notice(record_notice);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.section);
		g_notices.clear();
		qRegistry reg(base.c_str(), 0);
		char buf[16];
		EXPECT_EQ(reg.getString(c.section, "k", buf, sizeof(buf), "def"), c.value ? (int)strlen(c.value) : 3);
		EXPECT_STREQ(buf, c.value ? c.value : "def");
		EXPECT_EQ(reg.getLong(c.section, "k", 9), 9);
		EXPECT_EQ(reg.is_exist_section(c.section), c.value ? 1 : 0);
		if (c.value) {
			EXPECT_TRUE(g_notices.empty());
		} else {
			ASSERT_EQ(g_notices.size(), 1u);
			EXPECT_NE(g_notices[0].find(base + c.section + ".conf"), std::string::npos) << g_notices[0];
			EXPECT_NE(g_notices[0].find("not read"), std::string::npos) << g_notices[0];
		}
	}
	qRegistry::set_notice(nullptr);
	// A missing section is no refusal.
	g_notices.clear();
	qRegistry reg(base.c_str(), 0);
	EXPECT_EQ(reg.getLong("missing", "k", 5), 5);
	EXPECT_TRUE(g_notices.empty());
}

TEST_F(Registry, SectionPaths)
{
	// The base path already holds ".conf": no suffix.
	const std::string dotted = root + "/x.conf.d/modules/";
	fs::create_directories(dotted);
	std::ofstream(dotted + "s") << "k v\n";
	qRegistry reg(dotted.c_str(), 0);
	char buf[8];
	EXPECT_EQ(reg.getString("s", "k", buf, sizeof(buf), nullptr), 1);

	// A base path naming a file stem reads the stem's file as the null section.
	write("zelodig.conf", "k stem\n");
	qRegistry stem((base + "zelodig").c_str(), 0);
	EXPECT_EQ(stem.getString(nullptr, "k", buf, sizeof(buf), nullptr), 4);
	EXPECT_STREQ(buf, "stem");

	// The root section of the registry directory is the file ".conf".
	write(".conf", "k root\n");
	qRegistry root_section(base.c_str(), 0);
	EXPECT_EQ(root_section.getString(nullptr, "k", buf, sizeof(buf), nullptr), 4);
}

TEST_F(Registry, OverlongPathsAreRefused)
{
	// Deep folders are fine...
	const std::string deep = base + std::string(150, 'd') + "/";
	fs::create_directories(deep);
	std::ofstream(deep + "s.conf") << "k deep\n";
	qRegistry deepreg(deep.c_str(), 0);
	char value[8];
	EXPECT_EQ(deepreg.getString("s", "k", value, sizeof(value), nullptr), 4);
	// ...paths beyond what the system takes are refused.
	const std::string longbase = "/tmp/" + std::string(5000, 'd') + "/";
	qRegistry reg(longbase.c_str(), 0);
	EXPECT_STREQ(reg.get_path(), "");
	char buf[8];
	EXPECT_EQ(reg.getString("s", "k", buf, sizeof(buf), "d"), 1);
	EXPECT_EQ(reg.getLong("s", "k", 5), 5);

	qRegistry ok(base.c_str(), 0);
	write("s.conf", "k v\n");
	const std::string section(5000, 's');
	EXPECT_EQ(ok.getString(section.c_str(), "k", buf, sizeof(buf), "d"), 1);
	EXPECT_STREQ(buf, "d");
	EXPECT_EQ(ok.set_path(longbase.c_str()), 0);
	EXPECT_EQ(ok.set_path(base.c_str()), 1);
	EXPECT_EQ(ok.getString("s", "k", buf, sizeof(buf), "d"), 1);
	EXPECT_STREQ(buf, "v");
}

TEST_F(Registry, WritesStoreNothing)
{
	write("s.conf", "k v\n");
	qRegistry reg(base.c_str(), 1);
	EXPECT_EQ(reg.flag, 1);
	EXPECT_EQ(reg.writeString("s", "k", "w"), 1);
	EXPECT_EQ(reg.writeLong("s", "n", 3), 1);
	EXPECT_EQ(reg.writeBinary("s", "b", nullptr, 0), 1);
	EXPECT_EQ(reg.removeEntry("s", "k"), 0);
	EXPECT_EQ(reg.removeSection("s"), 0);
	char bin[4] = "abc";
	EXPECT_EQ(reg.getBinary("s", "k", bin, 4), -1);
	EXPECT_STREQ(bin, "abc");
	int len = 77;
	EXPECT_EQ(reg.getStringLength(len, "s", "k"), 1);
	EXPECT_EQ(len, 77);
	EXPECT_EQ(reg.get_entry_bytesize("s", "k"), 0);
	char buf[8];
	EXPECT_EQ(reg.getString("s", "k", buf, sizeof(buf), nullptr), 1);
	EXPECT_STREQ(buf, "v");
}

TEST_F(Registry, EnumerationSkipsFolders)
{
	write("a.conf", "");
	write("b.conf", "");
	write("c", "");
	fs::create_directories(base + "sub");
	fs::create_directory_symlink(base + "sub", base + "dirlink");
	qRegistry reg(base.c_str(), 0);
	std::set<std::string> names;
	char name[64];
	for (int ok = reg.findfirst("", name, sizeof(name)); ok; ok = reg.findnext(name, sizeof(name)))
		names.insert(name);
	reg.findclose();
	// A symbolic link counts as a file, even one to a folder.
	EXPECT_EQ(names, (std::set<std::string>{"a.conf", "b.conf", "c", "dirlink"}));

	strcpy(name, "gone");
	EXPECT_EQ(reg.findnext(name, sizeof(name)), 0);
	EXPECT_EQ(reg.findfirst("sub", name, sizeof(name)), 0);      // empty folder
	EXPECT_EQ(reg.findfirst("dirlink", name, sizeof(name)), 0);  // a link is no folder
	EXPECT_EQ(reg.findfirst("missing", name, sizeof(name)), 0);

	// A name that does not fit is not delivered cut short.
	write(std::string(40, 'x'), "");
	std::set<std::string> shortnames;
	char small[16];
	for (int ok = reg.findfirst("", small, sizeof(small)); ok; ok = reg.findnext(small, sizeof(small)))
		shortnames.insert(small);
	EXPECT_EQ(shortnames.count(std::string(15, 'x')), 0u);
}

TEST_F(Registry, EnumeratingMissingRegistry)
{
	qRegistry reg((root + "/nothing/").c_str(), 0);
	char name[16];
	EXPECT_EQ(reg.findfirst("", name, sizeof(name)), 0);
	EXPECT_EQ(reg.findnext(name, sizeof(name)), 0);
}

} // namespace

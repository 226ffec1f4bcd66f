// The module protocol of libzelodig as the front library speaks it:
// module-level messages, their checks and the last-error text, and the
// loading of grabber modules named by the module registry.
#include "moduletree.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "zeloerr.h"

using zelotest::ModuleTree;

namespace {

class Protocol : public ::testing::Test
{
protected:
	Protocol() : m("proto") {}
	void SetUp() override { ASSERT_TRUE(m.load()) << m.error; }
	ModuleTree m;
};

TEST_F(Protocol, NullMessageAnswersTheProtocolVersion)
{
	EXPECT_EQ(m.proc(nullptr, nullptr), 0x03000000);
	EXPECT_EQ(m.proc((HZELO)0x1234, nullptr), 0x03000000);
}

TEST_F(Protocol, ModuleLevelMessagesBeforeInitialisation)
{
	char buf[16] = {};
	struct Case {
		const char *what;
		int32_t id;
		int32_t param;
		void *data;
		int32_t bytes;
		int32_t answer;
	} cases[] = {
		{ "handle by index, no devices", 0x2002, 0, buf, 8, ZELOERR_NOCAMERA },
		{ "handle by index, 7 bytes", 0x2002, 0, buf, 7, ZELOERR_INVALIDPARAM },
		{ "handle by index, no record", 0x2002, 0, nullptr, 8, ZELOERR_INVALIDPARAM },
		{ "device count", 0x2041, 0xF0010, buf, 4, 1 },
		{ "device count, 3 bytes", 0x2041, 0xF0010, buf, 3, ZELOERR_INVALIDPARAM },
		{ "module property unknown", 0x2041, 0xF0020, buf, 4, ZELOERR_UNKNOWNPARAMID },
		{ "module property, no record", 0x2041, 0xF0010, nullptr, 4, ZELOERR_INVALIDPARAM },
		{ "set module property", 0x2042, 0xF0010, buf, 4, ZELOERR_UNKNOWNPARAMID },
		{ "set module property, no record", 0x2042, 0xF0010, nullptr, 4, ZELOERR_INVALIDPARAM },
		{ "proxy handle", 0x2403, 0, buf, 8, 1 },
		{ "proxy handle, 4 bytes", 0x2403, 0, buf, 4, ZELOERR_INVALIDPARAM },
		{ "proxy handle, no record", 0x2403, 0, nullptr, 8, ZELOERR_INVALIDPARAM },
		{ "unknown module message", 0x2099, 0, nullptr, 0, ZELOERR_UNKNOWNMSGID },
		{ "log hook without a sink", 0x0FFF, 0x10, nullptr, 0, ZELOERR_UNKNOWNMSGID },
		{ "pre-initialise without a path", 0x2004, 0, (void *)"apiver=latest", 14, ZELOERR_UNREACH },
		{ "uninitialise", 0x2001, 0, nullptr, 0, 1 },
		{ "current-interface uninitialise", 0x2402, 0, nullptr, 0, 1 },
	};
	for (const Case &c : cases) {
		memset(buf, 0x5A, sizeof buf);
		EXPECT_EQ(m.send(c.id, c.param, c.data, c.bytes), c.answer) << c.what;
		if (c.answer == 1 && c.id == 0x2041) {
			EXPECT_EQ(buf[0], 0) << c.what; // no devices yet
		}
		if (c.answer == 1 && c.id == 0x2403) {
			EXPECT_EQ(buf[0] | buf[7], 0) << c.what; // no proxy before a device exists
		}
		if (c.bytes < 8 && c.id == 0x2403 && c.data != nullptr) {
			EXPECT_EQ((unsigned char)buf[4], 0x5A) << c.what; // nothing beyond the record
		}
	}
}

TEST_F(Protocol, LogHookTakesTheFrontsSink)
{
	zelotest::RecordingSink refused(0x120), sink;
	EXPECT_EQ(m.send(0x0FFF, 0x10, &refused, 0), ZELOERR_UNKNOWNMSGID);
	EXPECT_EQ(m.send(0x0FFF, 0x10, &sink, 0), 1);
	EXPECT_TRUE(sink.records.empty()); // the hook itself writes no record
	EXPECT_TRUE(refused.records.empty());
	EXPECT_EQ(m.send(0x0FFF, 0, &sink, 0), 1); // option 0: records off
}

TEST_F(Protocol, LastErrorText)
{
	EXPECT_EQ(m.send(0x2041, 0, nullptr, 0, (HZELO)0x1234), ZELOERR_INVALIDHANDLE);
	char small[12];
	memset(small, 'x', sizeof small);
	EXPECT_EQ(m.send(0x1311, 0, small, 10), ZELOERR_INVALIDHANDLE);
	EXPECT_STREQ(small, "0x8000080");
	EXPECT_EQ(small[10], 'x');
	std::string text = m.lasterror_text();
	EXPECT_EQ(text.rfind("0x80000807: zelodig.dll: ", 0), 0u) << text;
	EXPECT_EQ(text.substr(25), zeloerr2text(ZELOERR_INVALIDHANDLE));
	// the text message neither fails into the store nor clears it
	EXPECT_EQ(m.send(0x1311, 0, nullptr, 10), ZELOERR_INVALIDPARAM);
	EXPECT_EQ(m.send(0x1311, 0, small, 0), ZELOERR_INVALIDPARAM);
	EXPECT_EQ(m.lasterror_text().substr(0, 10), "0x80000807");

	// each thread reads its own code
	std::string fresh, other;
	std::thread a([&] { fresh = m.lasterror_text(); });
	a.join();
	EXPECT_EQ(fresh, std::string("0x00000000: zelodig.dll: ") + zeloerr2text(0));
	std::thread b([&] {
		m.send(0x2099);
		other = m.lasterror_text().substr(0, 10);
	});
	b.join();
	EXPECT_EQ(other, "0x80000801");
	EXPECT_EQ(m.lasterror_text().substr(0, 10), "0x80000807");
}

TEST_F(Protocol, RegistryPathIsChecked)
{
	int32_t pre = 0;
	std::string toolong = "regpath=/" + std::string(300, 'r') + "/";
	EXPECT_EQ(m.send(0x2004, 0, (void *)toolong.c_str(), (int32_t)toolong.size() + 1), ZELOERR_UNREACH);
	EXPECT_EQ(m.send(0x2004, 0, (void *)"regpath=", 9), ZELOERR_UNREACH);
	EXPECT_EQ(m.send(0x2006, 0, nullptr, 0), ZELOERR_UNREACH);
	// an empty registry: no grabber module
	EXPECT_EQ(m.init_text("", &pre), ZELOERR_NOMODULE);
	EXPECT_EQ(pre, 1);
	char buf[8];
	EXPECT_EQ(m.send(0x2002, 0, buf, 8), ZELOERR_NOCAMERA);
}

// Grabber module loading, with copies of a small test grabber module.
class Loading : public ::testing::Test
{
protected:
	Loading() : m("load") {}
	void SetUp() override
	{
		m.tree.addLibraryAs(GRABSTUB_LIBRARY, "libgrabstub.so");
		m.tree.addLibraryAs(GRABSTUB_LIBRARY, "libgrabother.so");
		ASSERT_TRUE(m.load()) << m.error;
	}
	std::string trace(const std::string &name) { return m.tree.root() + "/" + name + ".trace"; }
	void section(const std::string &name, const std::string &keys)
	{
		m.tree.writeEtc("modules/" + name, keys);
	}
	std::vector<std::string> lines(const std::string &name)
	{
		std::ifstream in(trace(name));
		std::vector<std::string> out;
		std::string line;
		while (std::getline(in, line))
			out.push_back(line);
		return out;
	}
	int count_prefix(const std::vector<std::string> &v, const std::string &prefix)
	{
		int n = 0;
		for (auto &l : v)
			n += l.rfind(prefix, 0) == 0;
		return n;
	}
	ModuleTree m;
};

TEST_F(Loading, SectionsChooseTheModules)
{
	section("grabstub.conf", "path libgrabstub.so\ntrace " + trace("a") + "\ncount 2\n");
	section("same.conf", "path libgrabstub.so\ntrace " + trace("b") + "\ncount 2\n");
	section("old~grabstub.conf", "path libgrabother.so\ntrace " + trace("c") + "\n");
	section("off.conf", "path libgrabother.so\ndisable 1\ntrace " + trace("d") + "\n");
	section("zelodig.conf", "path libgrabother.so\ntrace " + trace("e") + "\n");
	section("nopath.conf", "trace " + trace("f") + "\n");
	// the stub's grabbers answer nothing, so no camera is found
	EXPECT_EQ(m.init_text(), ZELOERR_NOCAMERA);
	auto a = lines("a");
	auto b = lines("b");
	EXPECT_EQ(count_prefix(a, "init ") + count_prefix(b, "init "), 1); // loaded once
	EXPECT_EQ(count_prefix(a, "count") + count_prefix(b, "count"), 1); // counted once
	EXPECT_TRUE(lines("c").empty());
	EXPECT_TRUE(lines("d").empty());
	EXPECT_TRUE(lines("e").empty());
	// no camera: the module is unloaded again
	EXPECT_EQ(count_prefix(a, "uninit") + count_prefix(b, "uninit"), 1);
	EXPECT_EQ(m.device_count(), 0);
	char buf[8];
	EXPECT_EQ(m.send(0x2002, 0, buf, 8), ZELOERR_NOCAMERA);
}

// A broken installation loads only what its sections name: a comment line
// is one line whatever its length, a comment that mentions "disable 1"
// disables nothing, and a section that is no regular file of sane size (a
// FIFO, a link to a device, a huge file) is skipped at once and said in the
// module's log.
TEST_F(Loading, HostileSectionFilesNameNothing)
{
	const std::string comment = "#" + std::string(510, 'c');
	section("grabstub.conf", "path libgrabstub.so\n# disable 1\ntrace " + trace("a") + "\n");
	section("long.conf", comment + "path libgrabother.so\ntrace " + trace("b") + "\n");
	std::string huge = "path libgrabother.so\ntrace " + trace("c") + "\n";
	huge.resize(2u << 20, '#');
	section("huge.conf", huge);
	const std::string etc = m.tree.etc() + "modules/";
	ASSERT_EQ(mkfifo((etc + "fifo.conf").c_str(), 0600), 0);
	ASSERT_EQ(symlink("/dev/zero", (etc + "zero.conf").c_str()), 0);

	zelotest::RecordingSink sink;
	ASSERT_EQ(m.send(0x0FFF, 0x10, &sink, 0), 1);
	EXPECT_EQ(m.init_text(), ZELOERR_NOGRABBER);
	EXPECT_EQ(count_prefix(lines("a"), "init "), 1);
	EXPECT_TRUE(lines("b").empty());
	EXPECT_TRUE(lines("c").empty());
	const std::vector<std::string> said = sink.texts(0x3111);
	for (const char *name : { "fifo.conf", "zero.conf", "huge.conf" }) {
		bool found = false;
		for (const std::string &t : said)
			found = found || t.find(etc + name) != std::string::npos;
		EXPECT_TRUE(found) << name;
	}
	m.send(0x2001);
	m.send(0x0FFF, 0, &sink, 0);
}

TEST_F(Loading, LibraryNameAndEntry)
{
	struct Case {
		const char *path;
		int32_t answer;
		bool loaded;
	} cases[] = {
		{ "/opt/elsewhere/libXXXXstub.so", ZELOERR_NOGRABBER, true },
		{ "libgrabstub.so@grabproc", ZELOERR_NOGRABBER, true },
		{ "libgrabstub.so@nosuchentry", ZELOERR_NOMODULE, false },
		{ "libgrabstub.so@1", ZELOERR_NOMODULE, false },
		{ "libx.so", ZELOERR_NOMODULE, false },
		{ "libgrabnothere.so", ZELOERR_NOMODULE, false },
	};
	for (const Case &c : cases) {
		std::remove(trace("a").c_str());
		section("grabstub.conf", std::string("path ") + c.path + "\ntrace " + trace("a") + "\n");
		EXPECT_EQ(m.init_text(), c.answer) << c.path;
		EXPECT_EQ(count_prefix(lines("a"), "init "), c.loaded ? 1 : 0) << c.path;
		m.send(0x2001);
	}
}

TEST_F(Loading, ModuleAnswers)
{
	// a module refusing its initialise is unloaded; the other one serves
	section("grabstub.conf", "path libgrabstub.so\ninit.result -2147483000\ntrace " + trace("a") + "\n");
	section("other.conf", "path libgrabother.so\ncount 1\ncount.fail 1\ntrace " + trace("b") + "\n");
	EXPECT_EQ(m.init_text(), ZELOERR_NOGRABBER);
	auto a = lines("a");
	ASSERT_EQ(a.size(), 2u);
	EXPECT_EQ(a[1], "uninit");
	EXPECT_EQ(count_prefix(lines("b"), "init "), 1);
	m.send(0x2001);
	EXPECT_EQ(count_prefix(lines("b"), "uninit"), 1);

	// a module that needs a firmware update stops all loading
	section("grabstub.conf", "path libgrabstub.so\ninit.result 0x80001002\ntrace " + trace("a") + "\n");
	section("other.conf", "path libgrabother.so\ncount 1\ntrace " + trace("b") + "\n");
	EXPECT_EQ(m.init_text(), ZELOERR_FRAMEGRABBER_NEEDS_FIRMWAREUPDATE);
	m.send(0x2001);
	EXPECT_EQ(m.init_text(), ZELOERR_FRAMEGRABBER_NEEDS_FIRMWAREUPDATE);
}

TEST_F(Loading, InitialiseRecordFlags)
{
	struct Case {
		const char *keys;
		const char *more;
		const char *expect;
	} cases[] = {
		{ "enable.property2 310\n", "", "init flags=0x14 guidflags=0x0 arg=-" },
		{ "enable.property2 1\n", "", "init flags=0x4 guidflags=0x0 arg=-" },
		{ "enable.property2 250\n", "", "init flags=0x0 guidflags=0x0 arg=-" },
		{ "enable.property2 250\n", "guid=5A310000-7E10-4C00-9A00-103254769800",
		  "init flags=0x10 guidflags=0x3 arg=-" },
		{ "enable.property2 250\n", "libgrabstub.so=hello", "init flags=0x0 guidflags=0x0 arg=hello" },
		{ "enable.property2 250\n", "GRABBER=SELECTOR", "init flags=0x8 guidflags=0x0 arg=-" },
	};
	for (const Case &c : cases) {
		std::remove(trace("a").c_str());
		section("grabstub.conf", std::string("path libgrabstub.so\n") + c.keys + "trace " + trace("a") + "\n");
		m.init_text(c.more);
		auto l = lines("a");
		ASSERT_FALSE(l.empty()) << c.keys << c.more;
		EXPECT_EQ(l[0].rfind(c.expect, 0), 0u) << l[0];
		EXPECT_NE(l[0].find("section=" + m.regpath() + "grabstub.conf"), std::string::npos) << l[0];
		m.send(0x2001);
		m.send(0x2004, 0, (void *)"guid=", 6); // clears the GUID for the next case
		m.send(0x2001);
	}
}

TEST_F(Loading, RegistryPathForms)
{
	section("grabstub.conf", "path libgrabstub.so\nenable.property2 250\ntrace " + trace("a") + "\n");
	// the module's own configuration stem names the registry folder
	std::string text = "regpath=" + m.regpath() + "zelodig";
	EXPECT_EQ(m.send(0x2004, 0, (void *)text.c_str(), (int32_t)text.size() + 1), 1);
	EXPECT_EQ(m.send(0x2000, 0, (void *)text.c_str(), (int32_t)text.size() + 1), ZELOERR_NOGRABBER);
	EXPECT_EQ(count_prefix(lines("a"), "init "), 1);
	m.send(0x2001);

	// the option block form
	std::string regpath = m.regpath();
	int32_t words[] = { 0x400, 0xFE0002, 0 };
	ZELOAPI_INIT init = {};
	init.size = sizeof init;
	init.initoptionbytes = sizeof words;
	init.initoption = words;
	_ZELOAPI_INITOPTION block = {};
	block.size = sizeof block;
	block.init = &init;
	block.regpath = regpath.c_str();
	EXPECT_EQ(m.send(0x2006, 0, &block, sizeof block), 1);
	EXPECT_EQ(m.send(0x2005, 0, &block, sizeof block), ZELOERR_NOGRABBER);
	auto l = lines("a");
	ASSERT_EQ(count_prefix(l, "init "), 2);
	std::string last;
	for (auto &line : l)
		if (line.rfind("init ", 0) == 0)
			last = line;
	EXPECT_EQ(last.rfind("init flags=0x8 ", 0), 0u) << last; // selector mode
	m.send(0x2001);

	// a collision of option words fails the pre-initialise
	int32_t twice[] = { 0x400, 0x1 };
	init.initoptionbytes = sizeof twice;
	init.initoption = twice;
	EXPECT_EQ(m.send(0x2006, 0, &block, sizeof block), (int32_t)0xA401C001);
	EXPECT_EQ(m.lasterror_text().substr(0, 10), "0xA401C001");
}

} // namespace

// Runs a test's calls from another working folder, and returns afterwards.
class workingfolder
{
public:
	explicit workingfolder(const std::string &path)
	{
		if (getcwd(m_saved, sizeof m_saved) == nullptr)
			m_saved[0] = '\0';
		m_entered = chdir(path.c_str()) == 0;
	}
	~workingfolder()
	{
		if (m_saved[0] != '\0' && chdir(m_saved) != 0)
			ADD_FAILURE() << "cannot return to " << m_saved;
	}
	workingfolder(const workingfolder &) = delete;
	workingfolder &operator=(const workingfolder &) = delete;
	bool entered() const { return m_entered; }

private:
	char m_saved[PATH_MAX];
	bool m_entered = false;
};

// The pre-initialisation section "1394OHCI" is read from the module
// registry like every other section, never from the application's working
// folder; its loader is the registry's when both name one library, and each
// loader is unloaded once, at uninitialise.
TEST_F(Loading, PreinitialiseSectionComesFromTheRegistryOnly)
{
	// A working folder holding a section file of that name, naming each
	// library in turn.
	const std::string cwd = m.tree.root() + "/cwd";
	ASSERT_EQ(mkdir(cwd.c_str(), 0700), 0);
	const std::string stray = cwd + "/HKLM\\SOFTWARE\\Tarnoweli\\ZELO\\Modules1394OHCI.conf";
	workingfolder in(cwd);
	ASSERT_TRUE(in.entered());
	section("grabstub.conf", "path libgrabstub.so\nenable.property2 250\ntrace " + trace("a") + "\n");
	for (const char *named : { "libgrabother.so", "libgrabstub.so" }) {
		std::ofstream(stray) << "path " << named << "\ntrace " << trace("cwd") << "\n";
		std::remove(trace("a").c_str());
		EXPECT_EQ(m.init_text(), ZELOERR_NOGRABBER) << named;
		EXPECT_EQ(m.send(0x2001), 1);
		EXPECT_TRUE(lines("cwd").empty()) << named;
		auto a = lines("a");
		EXPECT_EQ(count_prefix(a, "init flags=0x0 "), 1) << named; /* loaded by initialisation */
		EXPECT_EQ(count_prefix(a, "uninit"), 1) << named;
	}

	// The registry's own section: loaded at pre-initialisation, taken into
	// the loader list when initialisation meets its file, once, whichever
	// library it names.
	for (const char *named : { "libgrabother.so", "libgrabstub.so" }) {
		const std::string which = std::string(named) == "libgrabstub.so" ? "a" : "b";
		section("1394OHCI.conf",
			std::string("path ") + named + "\nenable.property2 250\ntrace " + trace(which) + "\n");
		std::remove(trace("a").c_str());
		std::remove(trace("b").c_str());
		EXPECT_EQ(m.init_text(), ZELOERR_NOGRABBER) << named;
		auto pre = lines(which);
		EXPECT_EQ(count_prefix(pre, "init flags=0x2 "), 1) << named; /* made by pre-initialisation */
		EXPECT_EQ(count_prefix(pre, "init "), 1) << named;
		EXPECT_EQ(m.send(0x2001), 1);
		EXPECT_EQ(count_prefix(lines("a"), "uninit"), 1) << named;
		EXPECT_EQ(count_prefix(lines(which), "uninit"), 1) << named;
	}
}

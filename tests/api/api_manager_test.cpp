// The manager: initialisation and its failures, the API state that tells the
// old interface from the current one, routing to units and the proxy, and
// answers to bad input before, during and after a session.
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "boundedcall.h"
#include "fronttree.h"

namespace {

const int32_t INVALIDPARAM = (int32_t)0x80000808;
const int32_t INVALIDHANDLE = (int32_t)0x80000807;
const int32_t NOMODULE = (int32_t)0x80000204;
const int32_t NOCAMERA = (int32_t)0x80000206;
const int32_t INVALIDMODULE = (int32_t)0x80000211;
const int32_t NEWAPIREQUIRED = (int32_t)0x80000826;
const int32_t PROP = 0x1F0110;

int32_t init40(FrontTree &ft, ZELOAPI_INIT *init = nullptr)
{
	ZELOAPI_INIT local {};
	local.size = sizeof(local);
	return FN(ft, zeloapi_init)(init ? init : &local);
}

HZELO open40(FrontTree &ft, int index)
{
	ZELODEV_OPEN open {};
	open.size = sizeof(open);
	open.index = index;
	return FN(ft, zelodev_open)(&open) == 1 ? open.hzelo : nullptr;
}

// The text the state-0 device string path delivers for a failed initialise.
std::string init_failure_text(FrontTree &ft, int32_t code)
{
	char text[256] = "unchanged";
	ZELODEV_STRING s {};
	s.size = sizeof(s);
	s.iString = code;
	s.text = text;
	s.textbytes = sizeof(text);
	if (FN(ft, zelodev_getstring)(nullptr, &s) != 1)
		return "<refused>";
	return text;
}

int count_ids(FrontTree &ft, int32_t id)
{
	int n = 0;
	for (int i = 0; i < ft.recCount(); i++)
		if (ft.recAt(i).id == id)
			n++;
	return n;
}

TEST(ManagerInit, RecordMissingOrTooShortIsInvalidParam)
{
	FrontTree ft;
	EXPECT_EQ(FN(ft, zeloapi_init)(nullptr), INVALIDPARAM);
	ZELOAPI_INIT init {};
	init.size = 24;
	EXPECT_EQ(FN(ft, zeloapi_init)(&init), INVALIDPARAM);
	// Still not initialised: the state-0 string path answers the stored code's text.
	EXPECT_EQ(init_failure_text(ft, INVALIDPARAM), "Invalid Parameter!");
	EXPECT_EQ(ft.recCount(), 0);
}

TEST(ManagerInit, RegistryWithoutAModuleAnswersNoModule)
{
	struct {
		const char *what;
		bool write;
		std::string section;
	} cases[] = {
		{ "no section", false, "" },
		{ "disabled", true, "disable\t1\n" },
		{ "grabber module only", true, "path\t/opt/x/libgrabusb.so.4\n" },
		{ "entry without number", true, "entry\tlibfrontrec.so\n" },
	};
	for (auto &tc : cases) {
		SCOPED_TRACE(tc.what);
		FrontTree ft;
		if (tc.write)
			ft.tree().writeEtc("modules/zelodig.conf", tc.section + (tc.section.find("path") == std::string::npos &&
										 tc.section.find("disable") != std::string::npos
									 ? "path\t" + ft.recPath() + "\n"
									 : ""));
		else
			ft.tree().removeEtc("modules/zelodig.conf");
		EXPECT_EQ(init40(ft), NOMODULE);
		EXPECT_EQ(init_failure_text(ft, NOMODULE), "0x80000204: zeloapi.dll: No module!");
	}
}

TEST(ManagerInit, EntryWithNumberNamesTheLibrary)
{
	FrontTree ft;
	ft.tree().writeEtc("modules/zelodig.conf", "entry\t" + ft.recPath() + "@1\npath\t/nonexistent/lib.so\n");
	EXPECT_EQ(init40(ft), 1);
}

TEST(ManagerInit, LibraryWithNeitherEntryIsAnInvalidModule)
{
	FrontTree ft;
	ft.useModule(ft.nonePath());
	EXPECT_EQ(init40(ft), INVALIDMODULE);
	EXPECT_EQ(init_failure_text(ft, INVALIDMODULE), "0x80000211: libfrontnone.so: Invalid module!");
}

TEST(ManagerInit, LibraryThatDoesNotLoadIsNoModuleWithItsName)
{
	FrontTree ft;
	ft.useModule(ft.tree().api() + "libmissing.so");
	EXPECT_EQ(init40(ft), NOMODULE);
	EXPECT_EQ(init_failure_text(ft, NOMODULE), "0x80000204: libmissing.so: No module!");
}

// A module file that is no library, or a library cut short, answers the
// no-module error at once: a FIFO would hold the loader's open for ever, and
// a truncated library would be mapped past its end and kill the process.
// Named by path or by a bare name the loader finds beside the front.
TEST(ManagerInit, ModuleFileThatIsNoWholeLibraryIsNoModule)
{
	struct {
		const char *what;
		const char *name;
		bool bare;
	} cases[] = {
		{ "fifo by path", "libfifo.so", false },
		{ "fifo by bare name", "libfifo.so", true },
		{ "truncated by path", "libcut.so", false },
		{ "truncated by bare name", "libcut.so", true },
	};
	for (auto &tc : cases) {
		SCOPED_TRACE(tc.what);
		FrontTree ft;
		const std::string file = ft.tree().api() + tc.name;
		if (strcmp(tc.name, "libfifo.so") == 0) {
			ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
		} else {
			std::filesystem::copy_file(ft.recPath(), file);
			std::filesystem::resize_file(file, std::min<uintmax_t>(65536, std::filesystem::file_size(file) / 2));
		}
		ft.useModule(tc.bare ? tc.name : file);
		// A loader that blocks or faults ends the test program, which fails.
		alarm(60);
		EXPECT_EQ(init40(ft), NOMODULE);
		alarm(0);
		EXPECT_EQ(init_failure_text(ft, NOMODULE), std::string("0x80000204: ") + tc.name + ": No module!");
	}
}

// A copy of the recording module in a deep folder of the tree, at a path of
// exactly length characters.
std::string deep_module_copy(FrontTree &ft, size_t length)
{
	const std::string dir = ft.tree().api() + std::string(150, 'd') + "/";
	const std::string name = "lib" + std::string(length - dir.size() - 6, 'r') + ".so";
	std::filesystem::create_directories(dir);
	std::filesystem::copy_file(ft.recPath(), dir + name, std::filesystem::copy_options::overwrite_existing);
	return dir + name;
}

// Library paths are taken whole: a long one that names a library loads it,
// and one whose first 259 characters happen to name a library is not cut to
// that library. A path beyond what the system takes is refused.
TEST(ManagerInit, ModulePathsAreTakenWholeNeverCut)
{
	struct {
		const char *what;
		size_t length;  // of the library copy's path
		size_t more;    // characters after it in the registry
		int32_t answer;
		const char *text;
	} cases[] = {
		{ "259 characters", 259, 0, 1, nullptr },
		{ "300 characters", 300, 0, 1, nullptr },
		{ "a library's path and more", 259, 41, NOMODULE, "0x80000204: " },
		{ "beyond any path", 259, 5000, NOMODULE, "0x80000204: zeloapi.dll: No module!" },
	};
	for (auto &tc : cases) {
		SCOPED_TRACE(tc.what);
		FrontTree ft;
		const std::string path = deep_module_copy(ft, tc.length) + std::string(tc.more, 'x');
		for (const char *key : { "path", "entry" }) {
			SCOPED_TRACE(key);
			const std::string suffix = key[0] == 'e' ? "@1\n" : "\n";
			ft.tree().writeEtc("modules/zelodig.conf", std::string(key) + "\t" + path + suffix);
			ft.load();
			EXPECT_EQ(init40(ft), tc.answer);
			if (tc.text) {
				const std::string text = init_failure_text(ft, NOMODULE);
				EXPECT_EQ(text.rfind(tc.text, 0), 0u) << text;
			}
			FN(ft, zeloapi_uninit)();
			ft.unload();
		}
	}
}

TEST(ManagerInit, ModuleRefusingItsPreInitialiseReportsItsOwnCode)
{
	FrontTree ft;
	ft.rec<frontrec_set_answer_fn>("frontrec_set_answer")(0x2006, 0);
	EXPECT_EQ(init40(ft), (int32_t)0x80000103);
	EXPECT_EQ(init_failure_text(ft, (int32_t)0x80000103), "0x80000103: libfrontrec.so: Status is not ready!");
}

TEST(ManagerInit, ZeroDevicesIsNoCameraUntilUninitialised)
{
	FrontTree ft;
	ft.rec<frontrec_set_devices_fn>("frontrec_set_devices")(0);
	EXPECT_EQ(init40(ft), NOCAMERA);
	// The module was still asked for its proxy.
	EXPECT_EQ(count_ids(ft, 0x2403), 1);
	ft.rec<frontrec_set_devices_fn>("frontrec_set_devices")(3);
	// The failed initialise stays in place and is answered again.
	EXPECT_EQ(init40(ft), NOCAMERA);
	EXPECT_EQ(FN(ft, zeloapi_uninit)(), 1);
	ZELOAPI_INIT init {};
	init.size = sizeof(init);
	EXPECT_EQ(init40(ft, &init), 1);
	EXPECT_EQ(init.iDeviceCount, 3);
}

TEST(ManagerInit, AnAbsurdDeviceCountIsRefused)
{
	FrontTree ft;
	ft.rec<frontrec_set_devices_fn>("frontrec_set_devices")(1 << 30);
	// The module's count is refused, so it brings no device.
	EXPECT_EQ(init40(ft), NOCAMERA);
}

TEST(ManagerInit, SecondInitialiseAnswersTheStoredResultAndCount)
{
	FrontTree ft;
	ZELOAPI_INIT first {};
	first.size = sizeof(first);
	ASSERT_EQ(init40(ft, &first), 1);
	EXPECT_EQ(first.iDeviceCount, 2);
	ZELOAPI_INIT second {};
	second.size = sizeof(second);
	EXPECT_EQ(init40(ft, &second), 1);
	EXPECT_EQ(second.iDeviceCount, 2);
	int32_t count = 0;
	EXPECT_EQ(FN(ft, zelo_init)(nullptr, &count, nullptr), 1);
	EXPECT_EQ(count, 2);
	EXPECT_EQ(count_ids(ft, 0x2006), 1);
	EXPECT_EQ(count_ids(ft, 0x2005), 1);
}

TEST(ManagerInit, InitialiseSendsTheApplicationRecordInTheOptionBlock)
{
	FrontTree ft;
	ZELOAPI_INIT init {};
	init.size = sizeof(init);
	ASSERT_EQ(init40(ft, &init), 1);
	// The pre-initialise and the later initialise carry the same block, and
	// its registry path is still readable when the initialise arrives.
	int seen = 0;
	for (int i = 0; i < ft.recCount(); i++) {
		frontrec_msg m = ft.recAt(i);
		if (m.id != 0x2006 && m.id != 0x2005)
			continue;
		SCOPED_TRACE(m.id);
		seen++;
		_ZELOAPI_INITOPTION block;
		memcpy(&block, m.content, sizeof(block));
		EXPECT_EQ(block.size, (int32_t)sizeof(_ZELOAPI_INITOPTION));
		EXPECT_EQ(block.init, &init);
		EXPECT_EQ(m.bytes, 0);
		ASSERT_GT(m.contentbytes, (int32_t)sizeof(block));
		EXPECT_EQ(std::string(reinterpret_cast<const char *>(m.content) + sizeof(block)),
			  ft.tree().etc() + "modules/zelodig");
	}
	EXPECT_EQ(seen, 2) << "pre-initialise and initialise with a block";
}

TEST(ManagerInit, CurrentSubdirectoryOfTheRegistry)
{
	for (int disable : { 0, 1 }) {
		SCOPED_TRACE(disable);
		FrontTree ft;
		ft.tree().writeEtc("modules/.conf", "current\tnext/\ncurrent.disable\t" + std::to_string(disable) + "\n");
		ft.tree().writeEtc("modules/next/zelodig.conf", "path\t" + ft.recPath() + "\n");
		ft.useModule(ft.tree().api() + "libmissing.so");
		EXPECT_EQ(init40(ft), disable ? NOMODULE : 1);
	}
}

TEST(ManagerInit, OldInitialiseBuildsTheModuleArgumentText)
{
	FrontTree ft;
	std::string reg = ft.tree().etc() + "alt/";
	ft.tree().writeEtc("alt/zelodig.conf", "path\t" + ft.recPath() + "\n");
	ft.useModule(ft.tree().api() + "libmissing.so");
	std::string text = "regpath=" + reg + "|GRABBER=x|multiview";
	int32_t count = 0;
	ASSERT_EQ(FN(ft, zelo_init)(nullptr, &count, text.c_str()), 1);
	std::string expect = "regpath=\"" + reg + "zelodig\"|regpath=" + reg + "|GRABBER=x|multiview";
	int seen = 0;
	for (int i = 0; i < ft.recCount(); i++) {
		frontrec_msg m = ft.recAt(i);
		if (m.id == 0x2004 || m.id == 0x2000) {
			EXPECT_EQ(std::string(reinterpret_cast<const char *>(m.content)), expect.substr(0, 255));
			seen++;
		}
	}
	EXPECT_EQ(seen, 2);
}

TEST(ManagerInit, OldInitialiseReportsTheModuleTextThenNoModule)
{
	FrontTree ft;
	ft.rec<frontrec_set_answer_fn>("frontrec_set_answer")(0x2004, 0);
	int32_t count = 0;
	EXPECT_EQ(FN(ft, zelo_init)(nullptr, &count, nullptr), 0);
	char text[256];
	EXPECT_EQ(FN(ft, zelo_getlasterror)(nullptr, text, sizeof(text)), NOMODULE);
	EXPECT_STREQ(text, "0x80000103: libfrontrec.so: Status is not ready!\r\n0x80000204: zeloapi.dll: No module!");
}

TEST(ManagerRouting, OldInitialiseRequiresTheOldInterfaceForDevices)
{
	FrontTree ft;
	int32_t count = 0;
	ASSERT_EQ(FN(ft, zelo_init)(nullptr, &count, nullptr), 1);
	ASSERT_EQ(count, 2);
	HZELO h = nullptr;
	ASSERT_EQ(FN(ft, zelo_open)(&h, 0, nullptr), 1);
	ASSERT_NE(h, nullptr);

	double v = 0;
	ft.recClear();
	EXPECT_EQ(FN(ft, zeloprop_getvalue)(h, PROP, &v), NEWAPIREQUIRED);
	EXPECT_EQ(ft.recCount(), 0);
	EXPECT_EQ(FN(ft, zelo_getlasterror)(h, nullptr, 0), NEWAPIREQUIRED);
	EXPECT_EQ(FN(ft, zelo_getpropertyvalue)(h, PROP, &v), 1);
	EXPECT_EQ(ft.recCount(), 1);

	char text[32];
	ZELODEV_STRING s { sizeof(ZELODEV_STRING), 0x4000104, text, sizeof(text) };
	EXPECT_EQ(FN(ft, zelodev_getstring)(h, &s), NEWAPIREQUIRED);

	// A current initialise over it answers the stored result and switches the interface.
	ASSERT_EQ(init40(ft), 1);
	EXPECT_EQ(FN(ft, zeloprop_getvalue)(h, PROP, &v), 1);
	ASSERT_EQ(FN(ft, zelo_init)(nullptr, &count, nullptr), 1);
	EXPECT_EQ(FN(ft, zeloprop_getvalue)(h, PROP, &v), NEWAPIREQUIRED);
}

TEST(ManagerRouting, HandlesThatAreNoUnitAreInvalid)
{
	FrontTree ft;
	ASSERT_EQ(init40(ft), 1);
	HZELO h0 = open40(ft, 0);
	HZELO h1 = open40(ft, 1);
	ASSERT_NE(h0, nullptr);
	ASSERT_NE(h1, nullptr);
	ASSERT_NE(h0, h1);

	auto close = FN(ft, zelodev_close);
	uintptr_t a = reinterpret_cast<uintptr_t>(h0);
	uintptr_t b = reinterpret_cast<uintptr_t>(h1);
	uintptr_t step = b > a ? b - a : a - b;
	HZELO between = reinterpret_cast<HZELO>((a < b ? a : b) + step / 2);
	HZELO before = reinterpret_cast<HZELO>((a < b ? a : b) - step);
	HZELO after = reinterpret_cast<HZELO>((a < b ? b : a) + step);
	int stack = 0;
	for (HZELO bad : { between, before, after, reinterpret_cast<HZELO>(&stack) }) {
		ft.recClear();
		EXPECT_EQ(close(bad), INVALIDHANDLE);
		EXPECT_EQ(ft.recCount(), 0);
	}
	EXPECT_EQ(FN(ft, zeloapi_uninit)(), 1);
	// Units are gone after the uninitialise: their handles are stale.
	double v = 0;
	EXPECT_EQ(FN(ft, zeloprop_getvalue)(h0, PROP, &v), INVALIDHANDLE);
	EXPECT_EQ(FN(ft, zelo_getlasterror)(nullptr, nullptr, 0), INVALIDHANDLE);
}

TEST(ManagerRouting, OpenByIndexOutsideTheDevicesLeavesTheHandle)
{
	FrontTree ft;
	ASSERT_EQ(init40(ft), 1);
	for (int index : { 2, -1, 100 }) {
		ZELODEV_OPEN open {};
		open.size = sizeof(open);
		open.index = index;
		open.hzelo = reinterpret_cast<HZELO>(0x77);
		EXPECT_EQ(FN(ft, zelodev_open)(&open), NOCAMERA);
		EXPECT_EQ(open.hzelo, reinterpret_cast<HZELO>(0x77));
		EXPECT_EQ(FN(ft, zelo_getlasterror)(nullptr, nullptr, 0), NOCAMERA);
	}
	ZELODEV_OPEN shortrec {};
	shortrec.size = 12;
	EXPECT_EQ(FN(ft, zelodev_open)(&shortrec), INVALIDPARAM);
	EXPECT_EQ(FN(ft, zelodev_open)(nullptr), INVALIDPARAM);
	HZELO h = nullptr;
	EXPECT_EQ(FN(ft, zelo_open)(&h, 2, nullptr), 0);
	EXPECT_EQ(FN(ft, zelo_open)(nullptr, 0, nullptr), 0);
	EXPECT_EQ(FN(ft, zelo_getlasterror)(nullptr, nullptr, 0), INVALIDPARAM);
}

TEST(ManagerRouting, DeviceStringByIndexBeforeTheOpen)
{
	FrontTree ft;
	auto set_string = ft.rec<frontrec_set_string_fn>("frontrec_set_string");
	set_string(0, 0x4000104, "first");
	set_string(1, 0x4000104, "second");
	ASSERT_EQ(init40(ft), 1);
	auto getstring = FN(ft, zelodev_getstring);
	struct {
		uintptr_t handle;
		int32_t result;
		const char *text;
		int32_t strid;
	} cases[] = {
		{ 0, 1, "first", 0x4000104 },
		{ 1, 1, "second", 0x4000104 },
		{ 2, NOCAMERA, "", 0x4000104 },
		// A value beyond any index (a stale pointer) names no device, whatever its low bits.
		{ (uintptr_t(1) << 32) | 1, NOCAMERA, "", 0x4000104 },
		{ UINTPTR_MAX, NOCAMERA, "", 0x4000104 },
		// The module does not know the id as a parameter: reported as an unknown string.
		{ 0, (int32_t)0x80000802, "", 0x4000109 },
	};
	for (auto &tc : cases) {
		char text[32] = "";
		ZELODEV_STRING s { sizeof(ZELODEV_STRING), tc.strid, text, sizeof(text) };
		EXPECT_EQ(getstring(reinterpret_cast<HZELO>(tc.handle), &s), tc.result);
		EXPECT_STREQ(text, tc.text);
	}
	char text[32];
	ZELODEV_STRING shortrec { 16, 0x4000104, text, sizeof(text) };
	EXPECT_EQ(getstring(nullptr, &shortrec), INVALIDPARAM);
	EXPECT_EQ(getstring(nullptr, nullptr), INVALIDPARAM);
}

TEST(ManagerRouting, StringBeforeInitialiseIsTerminatedAndChecksTheCode)
{
	FrontTree ft;
	ft.tree().removeEtc("modules/zelodig.conf");
	ASSERT_EQ(init40(ft), NOMODULE);
	auto getstring = FN(ft, zelodev_getstring);
	char text[8];
	memset(text, 'x', sizeof(text));
	ZELODEV_STRING s { sizeof(ZELODEV_STRING), NOMODULE, text, sizeof(text) };
	EXPECT_EQ(getstring(nullptr, &s), 1);
	EXPECT_STREQ(text, "0x80000");
	s.iString = NOCAMERA;
	EXPECT_EQ(getstring(nullptr, &s), INVALIDPARAM);
	ZELODEV_STRING notext { sizeof(ZELODEV_STRING), NOMODULE, nullptr, 8 };
	EXPECT_EQ(getstring(nullptr, &notext), INVALIDPARAM);
}

TEST(ManagerRouting, WaitAndRecordingGoToTheProxyOnlyWhileInitialised)
{
	FrontTree ft;
	auto wait_abort = FN(ft, zelowait_abort);
	auto rec_close = FN(ft, zelorec_close);
	HZELOWAIT w = reinterpret_cast<HZELOWAIT>(0x40);
	HZELOREC r = reinterpret_cast<HZELOREC>(0x50);
	EXPECT_EQ(wait_abort(w), INVALIDHANDLE);
	ASSERT_EQ(init40(ft), 1);
	ft.recClear();
	EXPECT_EQ(wait_abort(w), 1);
	EXPECT_EQ(rec_close(r), 1);
	ASSERT_EQ(ft.recCount(), 2);
	EXPECT_EQ(ft.recAt(0).proxy, 1);
	EXPECT_EQ(ft.recAt(1).extra, 0x50);
	ASSERT_EQ(FN(ft, zeloapi_uninit)(), 1);
	ft.recClear();
	// The module is unloaded: nothing may reach its proxy any more.
	EXPECT_EQ(wait_abort(w), INVALIDHANDLE);
	EXPECT_EQ(rec_close(r), INVALIDHANDLE);
	EXPECT_EQ(ft.recCount(), 0);
}

TEST(ManagerRouting, BadInputBeforeAndAfterASession)
{
	FrontTree ft;
	auto getvalue = FN(ft, zeloprop_getvalue);
	auto close = FN(ft, zelo_close);
	auto lasterror = FN(ft, zelo_getlasterror);
	double v;
	HZELO junk = reinterpret_cast<HZELO>(0x1000);
	EXPECT_EQ(getvalue(junk, PROP, &v), INVALIDHANDLE);
	EXPECT_EQ(getvalue(nullptr, PROP, &v), INVALIDHANDLE);
	EXPECT_EQ(close(nullptr), 0);
	EXPECT_EQ(lasterror(nullptr, nullptr, 0), INVALIDHANDLE);
	EXPECT_EQ(FN(ft, zeloapi_uninit)(), 1);
	EXPECT_EQ(FN(ft, zelo_uninit)(nullptr, nullptr), 1);

	ASSERT_EQ(init40(ft), 1);
	HZELO h = open40(ft, 0);
	ASSERT_NE(h, nullptr);
	// An unknown module-level id with the null handle.
	EXPECT_EQ(FN(ft, zelo_extended)(nullptr, 0x2081, nullptr, 0), 0);
	EXPECT_EQ(lasterror(nullptr, nullptr, 0), INVALIDHANDLE);
	// Module-level initialise and open sent with a buffer too small for the
	// count or handle they write back.
	{
		int32_t small = 0x55;
		EXPECT_EQ(FN(ft, zelo_extended)(nullptr, 0x131C, &small, sizeof(small)), 0);
		EXPECT_EQ(lasterror(nullptr, nullptr, 0), INVALIDPARAM);
		uint8_t tiny = 0x55;
		EXPECT_EQ(FN(ft, zelo_extended)(nullptr, 0x1319, &tiny, sizeof(tiny)), 0);
		EXPECT_EQ(lasterror(nullptr, nullptr, 0), INVALIDPARAM);
		EXPECT_EQ(small, 0x55);
		EXPECT_EQ(tiny, 0x55);
	}
	// The old value-text call without a record.
	ft.recClear();
	EXPECT_EQ(FN(ft, zelo_getpropertyvaluetext)(h, nullptr), 0);
	EXPECT_EQ(lasterror(h, nullptr, 0), INVALIDPARAM);
	EXPECT_EQ(ft.recCount(), 0);
	EXPECT_EQ(FN(ft, zeloapi_uninit)(), 1);
	EXPECT_EQ(getvalue(h, PROP, &v), INVALIDHANDLE);
	EXPECT_EQ(FN(ft, zelodev_close)(h), INVALIDHANDLE);
}

TEST(ManagerRouting, DeviceHandleIsAskedForOnceEvenWhenRefused)
{
	FrontTree ft;
	ASSERT_EQ(init40(ft), 1);
	ft.rec<frontrec_set_answer_fn>("frontrec_set_answer")(0x2002, (int32_t)0x80000201);
	ft.recClear();
	ZELODEV_OPEN open {};
	open.size = sizeof(open);
	EXPECT_EQ(FN(ft, zelodev_open)(&open), (int32_t)0x80000201);
	EXPECT_EQ(FN(ft, zelodev_open)(&open), INVALIDHANDLE);
	EXPECT_EQ(count_ids(ft, 0x2002), 1);
	EXPECT_EQ(count_ids(ft, 0x2080), 0);
	// The other device is not affected.
	ft.rec<frontrec_set_answer_fn>("frontrec_set_answer")(0x2002, 1);
	EXPECT_NE(open40(ft, 1), nullptr);
}

TEST(ManagerRouting, FactoryModeOpenKeepsItsText)
{
	FrontTree ft;
	ASSERT_EQ(init40(ft), 1);
	ft.rec<frontrec_set_answer_fn>("frontrec_set_answer")(0x2080, (int32_t)0x84002004);
	ZELODEV_OPEN open {};
	open.size = sizeof(open);
	EXPECT_EQ(FN(ft, zelodev_open)(&open), (int32_t)0x84002004);
	char text[64];
	EXPECT_EQ(FN(ft, zelo_getlasterror)(nullptr, text, sizeof(text)), (int32_t)0x84002004);
	EXPECT_STREQ(text, "Running as factory mode!");
}

// A handle is accepted exactly as an open gave it out, and only until the
// unit's next open: the handle of the open before, the unit's bare address
// (which no open gave out) and the address with another open's count are
// every one a closed handle, for the device string as for any other call.
TEST(ManagerHandles, OnlyTheHandleOfTheLastOpenNamesTheUnit)
{
	FrontTree ft;
	ft.rec<frontrec_set_string_fn>("frontrec_set_string")(0, 0x4000104, "first");
	ASSERT_EQ(init40(ft), 1);
	HZELO before = open40(ft, 0);
	ASSERT_NE(before, nullptr);
	ASSERT_EQ(FN(ft, zelodev_close)(before), 1);
	HZELO now = open40(ft, 0);
	ASSERT_NE(now, nullptr);
	ASSERT_NE(now, before);

	const uintptr_t h = reinterpret_cast<uintptr_t>(now);
	const uintptr_t tagbits = uintptr_t(0x7FFF) << 48;
	ASSERT_NE(h & tagbits, 0u) << "a unit in low memory carries its open count";
	struct {
		const char *what;
		HZELO handle;
		int32_t result;
	} cases[] = {
		{ "the last open's handle", now, 1 },
		{ "the open before's handle", before, INVALIDHANDLE },
		{ "the bare address", reinterpret_cast<HZELO>(h & ~tagbits), INVALIDHANDLE },
		{ "another open's count", reinterpret_cast<HZELO>((h & ~tagbits) | (uintptr_t(0x1234) << 48)), INVALIDHANDLE },
	};
	auto getstring = FN(ft, zelodev_getstring);
	auto getvalue = FN(ft, zeloprop_getvalue);
	auto lasterror = FN(ft, zelo_getlasterror);
	for (auto &tc : cases) {
		SCOPED_TRACE(tc.what);
		char text[32] = "";
		ZELODEV_STRING s { sizeof(ZELODEV_STRING), 0x4000104, text, sizeof(text) };
		ft.recClear();
		EXPECT_EQ(getstring(tc.handle, &s), tc.result);
		if (tc.result < 0) {
			EXPECT_EQ(lasterror(nullptr, nullptr, 0), tc.result);
			EXPECT_EQ(ft.recCount(), 0) << "a closed handle reaches no module";
		}
		double v = 0;
		EXPECT_EQ(getvalue(tc.handle, PROP, &v), tc.result);
	}
}

// A second open of an open camera fails in the module; until it has, the
// camera's handle goes on reaching it, and afterwards too.
TEST(ManagerHandles, HandleOfAnOpenCameraWorksWhileASecondOpenFails)
{
	FrontTree ft;
	ASSERT_EQ(init40(ft), 1);
	HZELO h = open40(ft, 0);
	ASSERT_NE(h, nullptr);
	const int32_t FAILOPENCAMERA = (int32_t)0x82001001;
	ft.rec<frontrec_set_answer_fn>("frontrec_set_answer")(0x2080, FAILOPENCAMERA);
	ft.rec<frontrec_hold_fn>("frontrec_hold")(0x2080);
	auto open = FN(ft, zelodev_open);
	int32_t second = 0;
	std::thread opener([&] {
		ZELODEV_OPEN rec {};
		rec.size = sizeof(rec);
		second = open(&rec);
	});
	const int held = ft.rec<frontrec_wait_held_fn>("frontrec_wait_held")(zelotest::kHungCallSeconds * 1000);
	double v = 0;
	const int32_t during = FN(ft, zeloprop_getvalue)(h, PROP, &v);
	ft.rec<frontrec_release_fn>("frontrec_release")();
	opener.join();
	ASSERT_EQ(held, 1) << "the second open never reached the module";
	EXPECT_EQ(during, 1);
	EXPECT_EQ(second, FAILOPENCAMERA);
	EXPECT_EQ(FN(ft, zeloprop_getvalue)(h, PROP, &v), 1);
}

TEST(GetWord, FindsTheFirstMatchingWord)
{
	FrontTree ft;
	auto find = FN(ft, getword);
	const char *text = "  abc  xyz";
	struct {
		const char *pattern;
		int32_t found;
		const char *word;
	} cases[] = {
		{ "x*", 1, "xyz" }, { "?b?", 1, "abc" }, { "ab", 0, "" }, { "*", 1, "abc" },
		{ "a*c", 1, "abc" }, { "*z", 1, "xyz" }, { "x?", 0, "" }, { "", 0, "" },
	};
	for (auto &tc : cases) {
		SCOPED_TRACE(tc.pattern);
		char out[16] = "";
		EXPECT_EQ(find(text, tc.pattern, out, sizeof(out)), tc.found);
		EXPECT_STREQ(out, tc.word);
	}
	char small[5];
	memset(small, 'x', sizeof(small));
	EXPECT_EQ(find("hello\r\nworld", "hel*", small, sizeof(small)), 1);
	EXPECT_STREQ(small, "hell");
	EXPECT_EQ(find(nullptr, "*", small, sizeof(small)), 0);
}

// Whole words against '*' (one or more characters), '?' (one) and literals
// (case matters); a pattern that can never fit a word fails at once.
TEST(GetWord, WildcardsMatchWholeWords)
{
	FrontTree ft;
	auto find = FN(ft, getword);
	const std::string a80(80, 'a');
	const std::string a79b = std::string(79, 'a') + "b";
	struct {
		std::string text;
		const char *pattern;
		int32_t found;
		std::string word;
	} cases[] = {
		{ "abc", "abc", 1, "abc" },
		{ "abc", "ABC", 0, "" },
		{ "abc", "abcd", 0, "" },
		{ "abcd", "abc", 0, "" },
		{ "a ab", "a*", 1, "ab" },        // '*' takes at least one character
		{ "ab axb", "a*b", 1, "axb" },
		{ "axb axxb", "a**b", 1, "axxb" }, // one character for each star
		{ "aab axayb", "*a*b", 1, "axayb" },
		{ "abab", "*ab", 1, "abab" },     // the last piece sits at the word's end
		{ "aXbXc", "a*?*c", 1, "aXbXc" },
		{ "abc", "a*?*c", 0, "" },
		{ "long x", "?", 1, "x" },
		{ "a\rb\nc", "?", 1, "a" },
		{ "a b", "a b", 0, "" },          // a blank never lies inside a word
		{ "xyz", "*", 1, "xyz" },
		{ "ab", "*?*", 0, "" },
		{ "abc", "*?*", 1, "abc" },
		// Stars that could be placed in very many ways: answered all the same.
		{ a80, "*a*a*a*a*a*b", 0, "" },
		{ a79b, "*a*a*a*a*a*b", 1, a79b },
		{ a80 + " " + a79b, "*a*a*a*a*a*a*a*a*a*a*a*b", 1, a79b },
		{ a80, "?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?b", 0, "" },
	};
	for (auto &tc : cases) {
		SCOPED_TRACE(tc.text + " / " + tc.pattern);
		char out[128] = "";
		EXPECT_EQ(find(tc.text.c_str(), tc.pattern, out, sizeof(out)), tc.found);
		EXPECT_EQ(std::string(out), tc.word);
	}
}

} // namespace

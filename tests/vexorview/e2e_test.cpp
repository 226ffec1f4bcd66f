// The gen-1 line-scan view end to end through the public header: an
// installation tree with the front library, the camera module and
// libgrabsim.so, whose grabber carries the gen-1 camera simulator on its
// serial line. Discovery finds the camera by camera type 2 (seven data
// bits), camera type 5 (the grabber names the camera) and the serial
// inquiry; the device strings, the open's default-settings transcript, a
// live status inquiry, and close and uninit leaving nothing behind.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "apitree.h"
#include "zeloapi4.h"

namespace {

class install
{
public:
	explicit install(const std::string &grabber)
	{
		tree.addLibrary(ZELOAPI_LIB);
		const std::string zelodig = tree.addLibrary(ZELODIG_LIB);
		tree.addLibraryAs(GRABSIM_LIBRARY, "libgrabsim.so");
		tree.writeEtc("modules/zelodig.conf", "path\t" + zelodig + "\n");
		log = tree.root() + "/vexor.log";
		tree.writeEtc("modules/grabsim.conf", "path libgrabsim.so\n"
						      "serial.recoverytime 0\n"
						      "serial.camera vexor\n"
						      "vexor.log " + log + "\n" + grabber);
		lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
	}
	~install()
	{
		if (lib != nullptr)
			dlclose(lib);
	}
	install(const install &) = delete;
	install &operator=(const install &) = delete;

	template <typename F>
	F fn(const char *name)
	{
		return reinterpret_cast<F>(dlsym(lib, name));
	}
	// The commands the camera saw, in order.
	std::vector<std::string> commands() const
	{
		std::vector<std::string> out;
		std::istringstream in(zelotest::readFile(log));
		std::string line;
		while (std::getline(in, line))
			out.push_back(line.substr(0, line.find('\t')));
		return out;
	}
	std::vector<std::string> lines() const
	{
		std::vector<std::string> out;
		std::istringstream in(zelotest::readFile(log));
		std::string line;
		while (std::getline(in, line))
			out.push_back(line);
		return out;
	}

	zelotest::ApiTree tree{ "vexore2e" };
	std::string log;
	void *lib = nullptr;
};

#define API(r, name) auto name = (r).fn<decltype(&::name)>(#name)

std::string text_of(install &r, HZELO h, int id)
{
	API(r, zelodev_getstring);
	char text[256] = {};
	ZELODEV_STRING s;
	memset(&s, 0, sizeof(s));
	s.size = sizeof(s);
	s.iString = id;
	s.text = text;
	s.textbytes = sizeof(text);
	return zelodev_getstring(h, &s) == 1 ? std::string(text) : std::string("(none)");
}

} // namespace

TEST(vexore2e, discovery_open_status_and_close)
{
	struct row {
		const char *name;
		const char *grabber;
		const char *firstline; // the first command and its line setting
	} rows[] = {
		{ "camera type 2", "camera.type 2\nvexor.databits 7\n", "CT\t384,n,7,1" },
		{ "camera type 5", "camera.type 5\ncamera.model K90950-511\ncamera.version 3.10\n", "SR\t" },
		{ "serial inquiry", "camera.type 0\n", "?CAI T\t384,n,8,1" },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.name);
		install r(c.grabber);
		ASSERT_NE(nullptr, r.lib) << dlerror();
		API(r, zeloapi_init);
		API(r, zeloapi_uninit);
		API(r, zelodev_open);
		API(r, zelodev_close);
		API(r, zeloprop_getvalue);

		ZELOAPI_INIT init;
		memset(&init, 0, sizeof(init));
		init.size = sizeof(init);
		ASSERT_EQ(1, zeloapi_init(&init));
		ASSERT_EQ(1, init.iDeviceCount);
		std::vector<std::string> lines = r.lines();
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(c.firstline, lines[0]);
		const size_t discovered = r.commands().size();

		ZELODEV_OPEN open;
		memset(&open, 0, sizeof(open));
		open.size = sizeof(open);
		open.index = 0;
		ASSERT_EQ(1, zelodev_open(&open));
		HZELO h = open.hzelo;
		EXPECT_EQ("K90950-511", text_of(r, h, ZELO_IDSTR_MODEL));
		EXPECT_EQ("3.10", text_of(r, h, ZELO_IDSTR_CAMERAVERSION));
		EXPECT_EQ("S/N: 240001", text_of(r, h, ZELO_IDSTR_CAMERAID));
		EXPECT_EQ("Tarnoweli", text_of(r, h, ZELO_IDSTR_VENDOR));

		std::vector<std::string> all = r.commands();
		const std::vector<std::string> opened(all.begin() + (long)discovered, all.end());
		EXPECT_EQ((std::vector<std::string>{ "SR", "SP", "TL", "IT", "TP0,0,0,0" }), opened);

		double v = 0;
		ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_CAMERASTATUSINSTENSITY, &v));
		all = r.commands();
		ASSERT_EQ(discovered + opened.size() + 1, all.size());
		EXPECT_EQ("SR", all.back());
		ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_CAMERASTATUSINPUTTRIGGER, &v));
		EXPECT_EQ(1, v);

		EXPECT_EQ(1, zelodev_close(h));
		EXPECT_EQ(1, zeloapi_uninit());
	}
}
